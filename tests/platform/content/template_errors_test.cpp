// Bad content files: each is refused at load with messages that name the file, node,
// component and field, and none of them crashes or hangs the loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/content/content_fixture.h"

namespace ink::test {
namespace {

// One row of the table: the files to write, the template to load, and the pieces of text its error
// must contain. `files` may be empty, for names that do not exist, but `fragments` needs at least
// one entry, because the first is also looked for in the log.
struct BadFile {
  const char* label;
  std::vector<std::pair<std::string, std::string>> files;  // name, text
  // The content name as a reference would give it, without the .json ending.
  std::string load;
  std::vector<std::string> fragments;
};

// A root node "A" with one Everything component carrying `fields`.
std::string WithFields(const std::string& fields, const std::string& extra = "") {
  // `fields` is spliced in after the type, so it is a list of JSON members without a leading
  // comma. `extra` lands behind the closed component list and must bring its own comma, as in `,
  // "children": [...]`. The id "a" lets a row point at this very node with "#a".
  return R"({"name": "A", "id": "a", "components": [{"type": "Everything", )" + fields + "}]" +
         extra + "}";
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Many rows come in pairs that reach different checks. 1e400 is too large for a double and fails
// while parsing, while 1e39 parses but exceeds a float's range of about 3.4e38 and is refused by
// the field. Likewise 3000000000 does not fit 32 bits, whereas 11 does and only breaks the range
// 0..10 declared for level. Rows whose message contains the path of the temporary folder list the
// text before and after it as separate fragments.
std::vector<BadFile> BadFiles() {
  // Each level of children is two levels of JSON nesting.
  std::string nestedChildren = Repeat(R"({"name": "N", "children": [)", 40);
  // The innermost node ends the chain, and the 40 closings below balance the 40 openings. The text
  // is therefore valid JSON of about 80 levels, and only the limit of 64 can refuse it.
  nestedChildren += R"({"name": "N"})";
  nestedChildren += Repeat("]}", 40);
  // 100,000 entries with a comma each, and a last one without a comma added below, make 100,001:
  // one more than a list may hold. Null is a valid node reference, so the length is the only thing
  // wrong.
  std::string longList = Repeat("null,", 100'000);
  longList.insert(longList.begin(), '[');
  longList += "null]";

  // Worked numbers behind some rows. In the syntax error the stray brace is the tenth character of
  // the second line, hence 2:10. With only opening brackets, the 65th is the first beyond 64
  // levels, hence 1:65. For nested instances, t1 has a root and 99 children, 100 nodes; t2 has a
  // root and 100 copies of t1, 10,001; t3 has a root and 10 copies of t2, 100,011. Each file is
  // small by itself, so the count has to include what the instances bring in. Changing a repeat
  // count changes the expected message.
  return {
      {"syntax error gives line and column",
       {{"bad.json", "{\"name\": \"A\",\n  \"tag\": }"}},
       "bad",
       {"bad.json:2:10: syntax error"}},
      {"a hundred thousand brackets",
       {{"bad.json", std::string(100'000, '[')}},
       "bad",
       {"bad.json:1:65: nested deeper than 64"}},
      {"children nested too deep",
       {{"bad.json", nestedChildren}},
       "bad",
       {"nested deeper than 64"}},
      {"duplicate key",
       {{"bad.json", R"({"name": "A", "name": "B"})"}},
       "bad",
       {"duplicate key \"name\""}},
      {"not a node at the top",
       {{"bad.json", "[1, 2]"}},
       "bad",
       {"expected a node object at the top"}},
      {"NaN is not JSON",
       {{"bad.json", WithFields(R"("speed": NaN)")}},
       "bad",
       {"bad.json:1:", "syntax error while parsing value - invalid literal"}},
      {"number overflow",
       {{"bad.json", WithFields(R"("speed": 1e400)")}},
       "bad",
       {"number overflow"}},
      {"wrong type",
       {{"bad.json", WithFields(R"("flag": 3)")}},
       "bad",
       {R"(bad.json: node "A": Everything.flag: expected true or false, got 3)"}},
      {"number above float range",
       {{"bad.json", WithFields(R"("offset": [1e39, 0, 0])")}},
       "bad",
       {R"(Everything.offset: expected an array of 3 numbers [x, y, z], got [1e+39,0,0])"}},
      {"number out of the field's range",
       {{"bad.json", WithFields(R"("speed": 150)")}},
       "bad",
       {"Everything.speed: expected a number in 0..100, got 150"}},
      {"integer out of int32",
       {{"bad.json", WithFields(R"("count": 3000000000)")}},
       "bad",
       {"Everything.count: expected a 32-bit integer (-2147483648..2147483647), got 3000000000"}},
      {"integer out of the field's range",
       {{"bad.json", WithFields(R"("level": 11)")}},
       "bad",
       {"Everything.level: expected an integer in 0..10, got 11"}},
      {"fraction for an integer",
       {{"bad.json", WithFields(R"("count": 1.5)")}},
       "bad",
       {"Everything.count: expected a 32-bit integer, got 1.5"}},
      {"unknown enum name",
       {{"bad.json", WithFields(R"("hue": "Purple")")}},
       "bad",
       {R"(Everything.hue: expected one of Red, Green, Blue (or 0..2), got "Purple")"}},
      {"enum number out of range",
       {{"bad.json", WithFields(R"("hue": 3)")}},
       "bad",
       {"Everything.hue: expected one of"}},
      {"bad colour",
       {{"bad.json", WithFields(R"("tint": "#12345")")}},
       "bad",
       {R"(Everything.tint: expected a colour)"}},
      {"bad map key",
       {{"bad.json", WithFields(R"("weights": {"Purple": 1})")}},
       "bad",
       {R"(Everything.weights: expected a key naming one of Red, Green, Blue, got "Purple")"}},
      {"error inside a list of records",
       {{"bad.json", WithFields(R"("stats": [{"speed": 1}, {"speed": -1}])")}},
       "bad",
       {"Everything.stats[1].speed: expected a number in 0..100, got -1"}},
      {"unknown field lists the known ones",
       {{"bad.json", WithFields(R"("speeed": 1)")}},
       "bad",
       {R"(Everything: unknown field "speeed" (known: flag, count, level, speed,)"}},
      {"unknown field of a record",
       {{"bad.json", WithFields(R"("stats": [{"sped": 1}])")}},
       "bad",
       {R"(Everything.stats[0]: unknown field "sped" (known: speed, count))"}},
      {"unknown node property",
       {{"bad.json", R"({"name": "A", "positon": [0, 0, 0]})"}},
       "bad",
       {R"(bad.json: node "A": unknown field "positon" (known: name, tag, layer)"}},
      {"layer out of range",
       {{"bad.json", R"({"name": "A", "layer": 40})"}},
       "bad",
       {R"(bad.json: node "A": layer: expected an integer in 0..31, got 40)"}},
      {"node without a name",
       {{"bad.json", R"({"name": "A", "children": [{"tag": "x"}]})"}},
       "bad",
       {R"(node "A/children[0]": a node needs a "name")"}},
      {"unknown component type",
       {{"bad.json",
         R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]})"}},
       "bad",
       {R"(bad.json: node "A/B": components[0]: unknown component type "Nope" (registered: Everything, Marker))"}},
      {"no such id",
       {{"bad.json", WithFields(R"("nodes": ["#a", "#wp9"])")}},
       "bad",
       {R"(bad.json: node "A": Everything.nodes[1]: expected a node reference, got "#wp9" (no such id))"}},
      {"id of a node without the component",
       {{"bad.json", WithFields(R"("marker": "#a")")}},
       "bad",
       {R"(Everything.marker: expected a Marker reference, got "#a" (node "A" has no Marker))"}},
      {"id of a component of another type",
       {{"bad.json",
         R"({"name": "A", "components": [{"type": "Everything", "id": "e", "marker": "#e"}]})"}},
       "bad",
       {R"(expected a Marker reference, got "#e" (that id is of type Everything))"}},
      {"reference without a sigil",
       {{"bad.json", WithFields(R"("target": "a")")}},
       "bad",
       {R"(Everything.target: expected a node reference ("#id", "@name" or null), got "a")"}},
      {"duplicate id",
       {{"bad.json", R"({"name": "A", "id": "x", "children": [{"name": "B", "id": "x"}]})"}},
       "bad",
       {R"(bad.json: node "A/B": duplicate id "x" (also on node "A"))"}},
      {"path traversal",
       {{"bad.json", WithFields(R"("prefab": "asset:../x")")}},
       "bad",
       {R"(Everything.prefab: expected a template asset, got "asset:../x" ("../x" is not a safe content name)"}},
      {"absolute path",
       {{"bad.json", WithFields(R"("prefab": "asset:/etc/passwd")")}},
       "bad",
       {R"("/etc/passwd" is not a safe content name)"}},
      {"home folder",
       {{"bad.json", WithFields(R"("prefab": "asset:~/x")")}},
       "bad",
       {R"("~/x" is not a safe content name)"}},
      {"missing asset",
       {{"bad.json", WithFields(R"("prefab": "asset:gone")")}},
       "bad",
       {R"(Everything.prefab: expected a template asset, got "asset:gone" ()",
        "gone.json: cannot open"}},
      {"asset text that is not a reference",
       {{"bad.json", WithFields(R"("prefab": "prefabs/x")")}},
       "bad",
       {R"(expected a template asset ("asset:name" or null), got "prefabs/x")"}},
      {"bad record asset",
       {{"bad.json", WithFields(R"("swatch": "asset:red")")}, {"red.json", R"({"color": "red"})"}},
       "bad",
       {R"(Everything.swatch: expected a swatch asset, got "asset:red" ()",
        "red.json: color: expected a colour"}},
      {"template instancing itself",
       {{"self.json", R"({"name": "A", "children": [{"instance": "asset:self"}]})"}},
       "self",
       {R"(self.json: node "A/children[0]": instance: expected a template asset, got "asset:self" (template "self" references itself (self -> self)))"}},
      {"cycle through another template",
       {{"a.json", R"({"name": "A", "children": [{"instance": "asset:b"}]})"},
        {"b.json",
         R"({"name": "B", "components": [{"type": "Everything", "prefab": "asset:a"}]})"}},
       "a",
       {"references itself (a -> b -> a)"}},
      {"ids of a nested template stay its own",
       {{"unit.json", R"({"name": "U", "children": [{"name": "Inner", "id": "inner"}]})"},
        {"bad.json",
         WithFields(R"("target": "#inner")", R"(, "children": [{"instance": "asset:unit"}])")}},
       "bad",
       {R"(got "#inner" (no such id))"}},
      {"override of a component the nested root lacks",
       {{"unit.json", R"({"name": "U", "components": [{"type": "Marker"}]})"},
        {"bad.json",
         R"({"name": "A", "children": [{"instance": "asset:unit", "overrides": {"Everything": {}}}]})"}},
       "bad",
       {R"(overrides: the root of template "unit" has no "Everything" component (it has: Marker))"}},
      {"bad override field",
       {{"unit.json", R"({"name": "U", "components": [{"type": "Marker"}]})"},
        {"bad.json",
         R"({"name": "A", "children": [{"instance": "asset:unit", "overrides": {"Marker": {"value": "x"}}}]})"}},
       "bad",
       {R"(bad.json: node "A/U": overrides.Marker.value: expected a 32-bit integer, got "x")"}},
      {"list above the bound",
       {{"bad.json", WithFields(R"("nodes": )" + longList)}},
       "bad",
       {"Everything.nodes: expected a list of at most 100000 items, got a list of 100001 items"}},
      {"too many nodes through nested instances",
       {{"t1.json", R"({"name": "T1", "children": [)" + Repeat(R"({"name": "N"},)", 98) +
                        R"({"name": "N"}]})"},
        {"t2.json", R"({"name": "T2", "children": [)" + Repeat(R"({"instance": "asset:t1"},)", 99) +
                        R"({"instance": "asset:t1"}]})"},
        {"t3.json", R"({"name": "T3", "children": [)" + Repeat(R"({"instance": "asset:t2"},)", 9) +
                        R"({"instance": "asset:t2"}]})"}},
       "t3",
       {"t3.json: a copy would have 100011 nodes, more than 100000"}},
      {"missing file", {}, "nothere", {"nothere.json: cannot open"}},
      {"unsafe template name", {}, "../etc/passwd", {"is not a safe content name"}},
  };
}

class TemplateErrors : public ContentFixture {};

// Runs each row in a world of its own and checks the returned error as well as the log.
TEST_F(TemplateErrors, EachBadFileIsRefusedWithItsMessage) {
  for (const BadFile& c : BadFiles()) {
    SCOPED_TRACE(c.label);
    // Most rows call their file bad.json, and a Content remembers failures by name. Sharing the
    // folder or the Content would let one row's result answer for the next.
    TempDir caseDir;
    Content caseContent(caseDir.Path(), registry, log);
    // The fixture registered Swatch with its own Content only, so each new one needs it again; the
    // component registry is shared and already filled.
    caseContent.RegisterRecordKind<Swatch>();
    for (const auto& [name, text] : c.files) WriteText(caseDir / name, text);
    // Set up before the load so that the load's messages are caught, and made anew for each row so
    // that earlier rows do not count.
    LogCapture capture(log);

    Result<Asset<Template>> loaded = caseContent.LoadTemplate(c.load);

    // A file that loads by mistake ends the whole test here, since there is no error to inspect.
    // The fragments below are merely expected, so one run lists all those missing from a row.
    ASSERT_FALSE(loaded.Ok());
    for (const std::string& fragment : c.fragments) {
      // Each fragment may stand anywhere in the message; their order is not checked.
      EXPECT_NE(loaded.Error().find(fragment), std::string::npos)
          << "missing: " << fragment << "\nin: " << loaded.Error();
    }
    // Only the first fragment is looked for in the log, and more than one matching line is
    // accepted.
    EXPECT_GE(capture.Count(LogLevel::Error, c.fragments.front()), 1) << "the log says it too";
  }
}

TEST_F(TemplateErrors, AllErrorsOfAFileAreReportedUpToACap) {
  // Three independent mistakes in one component: a number for a bool, a string for an integer, and
  // 99 for a field limited to 0..10. Loading must go on after the first, so that an author sees
  // them together.
  Write("three.json", WithFields(R"("flag": 1, "count": "x", "level": 99)"));
  Result<Asset<Template>> three = content.LoadTemplate("three");
  ASSERT_FALSE(three.Ok());
  for (const char* field : {"Everything.flag", "Everything.count", "Everything.level"}) {
    EXPECT_NE(three.Error().find(field), std::string::npos) << three.Error();
  }

  std::string many = R"({"name": "A", "components": [)";
  // Thirty components with one wrong value each, true where an integer belongs, give exactly 30
  // errors. The comma goes before every entry but the first, which keeps the JSON valid.
  for (int i = 0; i < 30; ++i)
    many += std::string(i ? "," : "") + R"({"type": "Marker", "value": true})";
  Write("many.json", many + "]}");
  Result<Asset<Template>> capped = content.LoadTemplate("many");
  ASSERT_FALSE(capped.Ok());
  // Twenty line breaks mean 21 lines: the first 20 errors and a closing line for the remaining 30
  // - 20 = 10. A break at the very end of the message would upset this count.
  EXPECT_EQ(std::count(capped.Error().begin(), capped.Error().end(), '\n'), 20) << capped.Error();
  EXPECT_NE(capped.Error().find("... and 10 more errors"), std::string::npos);
}

TEST_F(TemplateErrors, AFailedLoadIsCachedAndLoggedOnce) {
  // The capture starts before the first load and spans both, as the final count depends on seeing
  // each of them.
  LogCapture capture(log);
  Write("bad.json", WithFields(R"("flag": 3)"));
  EXPECT_FALSE(content.LoadTemplate("bad").Ok());
  // The file is now correct on disk, yet the second load must still fail with the old message.
  // That shows the answer comes from the stored failure and the file is not read again by the same
  // Content.
  Write("bad.json", WithFields(R"("flag": true)"));
  Result<Asset<Template>> again = content.LoadTemplate("bad");
  EXPECT_FALSE(again.Ok());
  EXPECT_NE(again.Error().find("Everything.flag"), std::string::npos);
  // Exactly one line for two failed loads: the stored failure is returned to the caller without
  // being logged a second time.
  EXPECT_EQ(capture.Count(LogLevel::Error, "Everything.flag"), 1);
}

}  // namespace
}  // namespace ink::test
