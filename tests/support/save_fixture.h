#pragma once
// Save fixtures shared by the tests: SSF1 save files built through the codec,
// and Python (zlib + json, nothing of ours) reading and writing the same
// container, as the outside check of what the codec writes and reads.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::testing {

// A CompleteSave file for `document`, with the magic "SSF1".
std::string save_file_bytes(const Json& document);

// Writes save_file_bytes(document) to `file`, creating missing folders.
void write_save(const std::filesystem::path& file, const Json& document);

// The one-line text Python's json.dumps(doc, ensure_ascii=False) gives for
// `document` ("," + " " and ":" + " ", member order kept), as this program writes it:
// compare it with what the python_* helpers return.
std::string python_form(const Json& document);

// Python reads the SSF1 file at `file` and returns its payload. It takes every
// block's bytes from 8 on as one complete zlib stream (Adler-32 checked, nothing
// left over) and checks the header's lengths, MD5 text and end byte, each
// block's chunk length and the 1 MiB chunking; throws with Python's complaint
// when anything is off. The magic is not looked at.
std::string python_read_ssf1(const std::filesystem::path& file);

// As python_read_ssf1, then the payload read as strict UTF-8 JSON; returns
// json.dumps(doc, ensure_ascii=False).
std::string python_read_save(const std::filesystem::path& file);

// Python writes `file` as an SSF1 CompleteSave of the JSON text `json`
// (json.loads, then json.dumps(indent=3, ensure_ascii=False), 1 MiB chunks, raw
// DEFLATE by zlib.compressobj(wbits=-15), MD5 header, magic "SSF1"). Returns
// json.dumps(doc, ensure_ascii=False) of the document it wrote.
std::string python_write_save(const std::filesystem::path& file, std::string_view json);

// The zlib version Python's zlib module runs with.
std::string python_zlib_version();

}  // namespace haulvane::testing
