/*
 * Builds SSF1 save files through the codec and runs Python scripts that decode or encode the same
 * container as an outside check. Each script is kCommon followed by one body. check() prints its
 * complaint and exits 1, which run_python turns into an exception, and out() prints a document as
 * compact UTF-8 JSON.
 */
#include "support/save_fixture.h"

#include <fstream>
#include <stdexcept>

#include "core/json_text.h"
#include "save/ssf1_codec.h"
#include "support/zip_fixture.h"

namespace haulvane::testing {

namespace fs = std::filesystem;

namespace {

// Failures are printed on standard output, which run_python puts into its exception.
const char* kCommon = R"(
import hashlib, json, struct, sys, zlib
def check(ok, what):
    if not ok:
        print(what)
        sys.exit(1)
def out(doc):
    sys.stdout.buffer.write(json.dumps(doc, ensure_ascii=False).encode('utf-8'))
)";

// The header is 53 bytes: four little-endian 32-bit fields from byte 4 (block area length, zero,
// payload size, zero), MD5 hex text of everything after the header at 20..51, and the end byte at
// 52. Each block after it is a pair of 32-bit chunk and stream lengths followed by one zlib
// stream. A mode of raw prints the joined payload; any other mode parses it as JSON.
const char* kReadScript = R"(
data = open(sys.argv[1], 'rb').read()
check(len(data) >= 53, 'shorter than the 53-byte header')
area, zero1, size, zero2 = struct.unpack_from('<IIII', data, 4)
check(area == len(data) - 53, 'block area length %d, the file has %d' % (area, len(data) - 53))
check(zero1 == 0 and zero2 == 0, 'zero fields are %d, %d' % (zero1, zero2))
check(data[20:52] == hashlib.md5(data[53:]).hexdigest().encode(), 'wrong MD5 text')
check(data[52] == 3, 'end byte %d' % data[52])
off, parts = 53, []
while off < len(data):
    chunk, rest = struct.unpack_from('<II', data, off)
    check(data[off + 8:off + 10] == b'\x78\x9c', 'block at %d: stream header' % off)
    d = zlib.decompressobj()
    part = d.decompress(data[off + 8:off + 8 + rest])
    check(d.eof and not d.unused_data, 'block at %d: not one whole zlib stream' % off)
    check(len(part) == chunk, 'block at %d: chunk length %d, holds %d' % (off, chunk, len(part)))
    parts.append(part)
    off += 8 + rest
check(off == len(data), 'the last block runs past the end')
check(all(len(p) == 1 << 20 for p in parts[:-1]), 'a chunk before the last is not 1 MiB')
payload = b''.join(parts)
check(len(payload) == size, 'payload length %d, blocks hold %d' % (size, len(payload)))
if sys.argv[2] == 'raw':
    sys.stdout.buffer.write(payload)
else:
    out(json.loads(payload.decode('utf-8')))
)";

// The writer is the shared Python reference, tools/ssf1_reference.py.
const char* kWriteScript = R"(
from ssf1_reference import encode
doc = json.loads(open(sys.argv[2], 'rb').read().decode('utf-8'))
open(sys.argv[1], 'wb').write(encode(b'SSF1', doc))
out(doc)
)";

// Lets a script import the Python references in tools/.
std::string with_references(const char* script) {
  // The tools path goes in as a JSON string, which Python reads as a string literal, so quotes or
  // backslashes in the path do not break the script.
  const std::string tools = (fs::path(HAULVANE_SOURCE_DIR) / "tools").string();
  return "import sys\nsys.path.insert(0, " + json_text::compact(Json(tools)) + ")\n" + script;
}

void put_file(const fs::path& file, std::string_view bytes) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream f(file, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that cannot be opened also leaves the stream failed, so flush() reports that case and
  // this throws as well.
  if (!f.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

std::string save_file_bytes(const Json& document) {
  return save::encode_completesave("SSF1", document);
}

void write_save(const fs::path& file, const Json& document) {
  put_file(file, save_file_bytes(document));
}

std::string python_form(const Json& document) {
  return json_text::file(document, -1, false);
}

std::string python_read_ssf1(const fs::path& file) {
  return run_python(std::string(kCommon) + kReadScript, {file.string(), "raw"});
}

std::string python_read_save(const fs::path& file) {
  return run_python(std::string(kCommon) + kReadScript, {file.string(), "json"});
}

std::string python_write_save(const fs::path& file, std::string_view json) {
  // The JSON text goes to a side file named after the target plus .in.json, and the script gets
  // that file's path; the side file is removed after the run.
  fs::path input = file;
  input += ".in.json";
  put_file(input, json);
  std::string out = run_python(std::string(kCommon) + with_references(kWriteScript),
                               {file.string(), input.string()});
  fs::remove(input);
  return out;
}

std::string python_zlib_version() {
  return run_python("import sys, zlib; sys.stdout.write(zlib.ZLIB_RUNTIME_VERSION)");
}

}  // namespace haulvane::testing
