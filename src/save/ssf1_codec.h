#pragma once
// The game's SSF1 save container: a 53-byte header and a run of independently
// compressed blocks of at most 1 MiB of payload each. CompleteSave holds one
// JSON document; the per-map files hold opaque bytes.
//
// Decoding is lenient: only the blocks' remaining-length fields and their
// DEFLATE data are read; no length, digest or checksum is verified. It fails
// when the file is shorter than its header, when a block's fields or its
// remaining length run past the end of the file, or when a block's data does
// not inflate to a complete stream. Encoding writes a complete header.
// All four functions are pure and may run on several threads at once; each
// spreads the blocks of one file over two threads. Failures throw
// std::runtime_error.

#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::save {

// The JSON document of a CompleteSave file. Throws with "Not a valid Haulvane
// save file (missing SSF1 magic)." when the magic is missing, and with a message
// naming the problem when a block cannot be inflated or the payload is not
// strict UTF-8 or not JSON. Nothing is returned in part.
Json decode_completesave(std::string_view bytes);

// The payload of any SSF1 file; the magic is not tested.
std::string decode_ssf1_raw(std::string_view bytes);

// A complete CompleteSave file for `document` (three-blank JSON text, member
// order and number kinds kept). Only the first four bytes of `existing` are
// used, as the new file's magic; when it is shorter, the rest comes from "SSF1".
std::string encode_completesave(std::string_view existing, const Json& document);

// A complete SSF1 file for `payload`, the magic taken from `existing` as above.
std::string encode_ssf1_raw(std::string_view existing, std::string_view payload);

}  // namespace haulvane::save
