// What loading and saving the configuration file tell the sysop, shown in
// message boxes owned by the main window.
#pragma once

#include "config_storage.h"

class IWindow;

class MessageBoxNotices : public ConfigNotices {
public:
    explicit MessageBoxNotices(IWindow* owner) : owner_(owner) {}

    void notValidFile(const IString& fileName) override;
    void oldFileConverted(const IString& fileName) override;
    void saveFailed(const IString& fileName) override;

private:
    IWindow* owner_;
};
