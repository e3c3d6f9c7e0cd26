/*
 * Defines the fill flags, all zero, and CurrentException, null, at start, so each page fills its
 * lists at its first refresh; clearPageFillFlags puts every one of them back to that state.
 */
#include "page_fill_flags.h"

std::int32_t GroupComboFilled = 0;
std::int32_t AvailableListFilled = 0;
std::int32_t JobComboFilled[JOB_PAGE_TYPES] = {};
std::int32_t DestinationComboFilled[JOB_PAGE_TYPES] = {};
std::int32_t SourceCombosFilled = 0;
std::int32_t TextSelectorFilled[JOB_PAGE_TYPES] = {};
std::int32_t ExceptionsSelectorFilled[JOB_PAGE_TYPES] = {};
JobException* CurrentException = nullptr;

void clearPageFillFlags() {
    GroupComboFilled = 0;
    AvailableListFilled = 0;
    SourceCombosFilled = 0;
    for (int type = 0; type < JOB_PAGE_TYPES; ++type) {
        JobComboFilled[type] = 0;
        DestinationComboFilled[type] = 0;
        TextSelectorFilled[type] = 0;
        ExceptionsSelectorFilled[type] = 0;
    }
    CurrentException = nullptr;
}
