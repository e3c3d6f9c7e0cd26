// The two writers that build a new message from a matched one: a forward to
// the Forward job's recipient, and a reject notice to the sender of a message
// that a Reject job removes. Both report their own failures on the console and
// in the log and tell whether the new message was written.
#pragma once

#include "config_model.h"
#include "destination_area.h"
#include "executor_globals.h"
#include "msgapi.h"

#include <cstdint>
#include <string>

// Forwards message `number` of the open `sourceArea` (its header already read)
// into `destination`; reads the source text itself.
bool forwardMessage(ForwardJob& job, AreaHandle& sourceArea, std::uint32_t number, const MessageHeader& header,
                    DestinationArea& destination, const SquishArea& source);

// Writes the notice for the message with `header` and `text` into `destination`.
bool writeRejectNotice(RejectJob& job, const MessageHeader& header, const std::string& text,
                       DestinationArea& destination);
