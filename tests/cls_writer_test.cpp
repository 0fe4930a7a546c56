// The one writer of CLS text for the demo installation and the test fixtures:
// the layout it writes, the comma between list elements wherever the next one
// opens, separators and line ends that change mid-file, and misuse refused.

#include "demo/cls_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cls/cls_parser.h"

namespace haulvane::demo {
namespace {

TEST(ClsWriter, WritesTheGameLayout) {
  ClsWriter w;
  w.open("properties").integer("count", -3).boolean("on", true).real("ratio", 2.50);
  w.real("negZero", -0.0).real_shortest("speed", 2).quoted("name", "a b");
  w.open_list("gears");
  for (int i = 0; i < 3; ++i) {
    w.element().integer("i", i);
    if (i == 1) w.open_list("inner").element().close().element().close("T").close();
    w.close("GearDesc");
  }
  w.close();
  w.separator("=").token("compact", "1").separator(kClsSeparator);
  w.line_end("\r\n").open_raw("\"quoted\"   =   {").token("x", "[ 1, 2 ]").close();
  w.line_end("\n").close();
  const std::string text = w.take();
  EXPECT_EQ(text,
            "properties   =   {\n"
            "   count   =   -3\n"
            "   on   =   True\n"
            "   ratio   =   2.5\n"
            "   negZero   =   0\n"
            "   speed   =   2.0\n"
            "   name   =   \"a b\"\n"
            "   gears   =   [\n"
            "      {\n"
            "         i   =   0\n"
            "         __type   =   \"GearDesc\"\n"
            "      },\n"
            "      {\n"
            "         i   =   1\n"
            "         inner   =   [\n"
            "            {\n"
            "            },\n"
            "            {\n"
            "               __type   =   \"T\"\n"
            "            }\n"
            "         ]\n"
            "         __type   =   \"GearDesc\"\n"
            "      },\n"
            "      {\n"
            "         i   =   2\n"
            "         __type   =   \"GearDesc\"\n"
            "      }\n"
            "   ]\n"
            "   compact=1\n"
            "   \"quoted\"   =   {\r\n"
            "      x   =   [ 1, 2 ]\r\n"
            "   }\r\n"
            "}\n");
  // What it writes, the editor's reader reads back.
  const Json parsed = cls::cls_parse(text);
  const Json* third = cls::cls_get(parsed, "properties.gears.[2].i");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(*third, Json(2));
}

TEST(ClsWriter, RefusesAnElementOutsideAListAndUnbalancedBlocks) {
  ClsWriter outside;
  outside.open("block");
  EXPECT_THROW(outside.element(), std::logic_error);
  EXPECT_THROW(outside.take(), std::logic_error);
  ClsWriter empty;
  EXPECT_THROW(empty.close(), std::logic_error);
}

}  // namespace
}  // namespace haulvane::demo
