// An open Squish area: message numbers are positions in the base's index,
// 1 to the number of messages, and close up after a delete.
#pragma once

#include "msgapi.h"
#include "squish_base.h"

#include <memory>

class SquishAreaHandle : public AreaHandle {
public:
    explicit SquishAreaHandle(std::shared_ptr<SquishBase> base);
    ~SquishAreaHandle() override;

    int closeMessageArea() override;
    std::unique_ptr<MessageHandle> openMessage(int mode, std::int64_t number) override;
    int deleteMessage(std::uint32_t number) override;
    std::uint32_t messageNumberOfId(std::uint32_t id, int mode) override;
    std::uint32_t currentMessage() override { return cursor_->current; }
    void setCurrentMessage(std::uint32_t number) override { cursor_->current = number; }
    std::uint32_t highestMessage() override;
    int beginBatch() override;
    int commitBatch() override;

private:
    std::unique_ptr<MessageHandle> openExisting(int mode, std::uint32_t number);

    std::shared_ptr<SquishBase> base_;
    std::shared_ptr<SquishCursor> cursor_;
};

// Opens the Squish base `path` (without extension), AREA_EXISTING or AREA_CREATE.
std::unique_ptr<AreaHandle> openSquishArea(const IString& path, int mode);
