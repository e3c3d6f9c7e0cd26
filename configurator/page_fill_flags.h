// The page-fill flags of the configuration windows: one global word per list
// kind and job type (not per page object or window), nonzero while that list
// on its pages is up to date. A page sets its flag when it fills the list;
// whoever changes what the list shows clears it, so that the page refills it
// at its next refresh.
#pragma once

#include <cstdint>

struct JobException;

// Index of the per-type flags.
enum JobPageType { MOVE_PAGES, COPY_PAGES, FORWARD_PAGES, REJECT_PAGES, KILL_PAGES, JOB_PAGE_TYPES };

// Bits of SourceCombosFilled, one per job page.
constexpr std::int32_t SOURCE_COMBO_MOVE = 0x01;
constexpr std::int32_t SOURCE_COMBO_FORWARD = 0x02;
constexpr std::int32_t SOURCE_COMBO_REJECT = 0x04;
constexpr std::int32_t SOURCE_COMBO_COPY = 0x08;
constexpr std::int32_t SOURCE_COMBO_KILL = 0x10;

extern std::int32_t GroupComboFilled;
extern std::int32_t AvailableListFilled;
extern std::int32_t JobComboFilled[JOB_PAGE_TYPES];
extern std::int32_t DestinationComboFilled[JOB_PAGE_TYPES];  // not used for Kill
extern std::int32_t SourceCombosFilled;
extern std::int32_t TextSelectorFilled[JOB_PAGE_TYPES];  // Forward and Reject only
extern std::int32_t ExceptionsSelectorFilled[JOB_PAGE_TYPES];

// The exception that the visible exceptions page edits; null when none. The
// pages find it again through the records their lines stand for.
extern JobException* CurrentException;

// Clears every flag, as New, Configuration Open and loading a file do: every
// list that a page offers is rebuilt from the configuration now in memory.
// CurrentException goes with them, since New and loading free every exception.
void clearPageFillFlags();
