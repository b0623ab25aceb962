// The map reader on the Tiled editor's own example maps (Debian's `tiled` package) and on small
// maps written here, in memory, to show each encoding and each way a file can be wrong.

#include "tiled/tiled_map.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "tests/support/layer_bytes.h"

namespace {

// The folder where the packaged examples are installed. The paths in ReadsTheEditorsExamples are
// appended to it, and so are the expected sources in StickerKnightSandboxInDetail.
const std::string kExamples = "/usr/share/doc/tiled/examples/";

// Files served from memory; anything else is missing.
TiledLoadOptionsC MemoryFiles(std::map<std::string, std::string> files) {
  TiledLoadOptionsC options;
  // The map is moved into the lambda, so the options own their files and outlive the argument.
  // Paths are matched exactly as the reader resolves them: for example maps/sets/t.tsx for
  // sets/t.tsx named by maps/small.tmx.
  options.readFile = [files = std::move(files)](const std::string& path, std::string& bytes,
                                                std::string& error) {
    auto found = files.find(path);
    if (found == files.end()) {
      // This text reaches the reader's error, as in 'gone.tsx: no such file (named by small.tmx)'.
      error = "no such file";
      return false;
    }
    bytes = found->second;
    return true;
  };
  return options;
}

using vptest::Base64;
using vptest::Zlib;

// A 3 x 2 map over one 8-tile tileset, around the given <data> element.
std::string SmallMap(const std::string& data, const std::string& tileset = "",
                     const std::string& extraLayers = "") {
  // The default tileset covers gids 1 to 8 (firstgid 1, tilecount 8), and the layer is 3 x 2, so a
  // body must give exactly 6 gids. A non-empty tileset argument replaces the whole <tileset>
  // element.
  return R"(<?xml version="1.0"?>
<map version="1.8" orientation="orthogonal" width="3" height="2" tilewidth="16" tileheight="16">
 )" +
         (tileset.empty()
              ? std::string(
                    R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="8" columns="4">
  <image source="t.png" width="64" height="32"/>
 </tileset>)")
              : tileset) +
         R"(
 <layer id="1" name="ground" width="3" height="2">
  )" + data +
         R"(
 </layer>)" +
         extraLayers + R"(
</map>)";
}

// The gids the encodings below all hold, flags included.
const std::vector<std::uint32_t> kSmallGids = {1, 2, 0x80000003u, 0, 5, 0x40000001u};

}  // namespace

// Every case holds the same six gids. The csv and xml forms spell the flagged ones in decimal
// (2147483651 is 0x80000003), and the <tile/> without a gid counts as 0.
TEST(TiledMapReader, ReadsEveryLayerEncoding) {
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"csv", "<data encoding=\"csv\">\n1,2,2147483651,\n0,5,1073741825\n</data>"},
      {"xml tiles",
       "<data><tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"2147483651\"/><tile/>"
       "<tile gid=\"5\"/><tile gid=\"1073741825\"/></data>"},
      {"base64", "<data encoding=\"base64\">\n   AQAAAAIAAAADAACAAAAAAAUAAAABAABA\n  </data>"},
      {"base64 zlib",
       "<data encoding=\"base64\" "
       "compression=\"zlib\">eJxjZGBgYAJiZgaGBiDFwArEjAwMDgAHdADN</data>"},
      {"base64 gzip",
       "<data encoding=\"base64\" "
       "compression=\"gzip\">H4sIAAAAAAACA2NkYGBgAmJmBoYGIMXACsSMDAwOAP9gCOcYAAAA</data>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiledMapC map;
    std::string error;
    // ASSERT returns from the test, so the first case that fails to parse also skips every later
    // case.
    ASSERT_TRUE(ParseTiledMap(SmallMap(c.data), "small.tmx", map, error)) << error;
    ASSERT_EQ(map.layers.size(), 1u);
    EXPECT_EQ(map.layers[0].gids, kSmallGids);
    // gids[2] is 0x80000003. TilesetOf has to mask off the flag bits to find tile 3, since the raw
    // value lies far past gid 8.
    EXPECT_EQ(map.TilesetOf(map.layers[0].gids[2]), &map.tilesets[0]);  // flags ignored
  }
}

TEST(TiledMapReader, BadMapsGiveOneErrorNamingTheFile) {
  // 32 MiB of zeros compresses to a short payload but inflates far past what 6 tiles need, so the
  // reader must stop inflating at the layer's size.
  const std::string zipBomb = "<data encoding=\"base64\" compression=\"zlib\">" +
                              Base64(Zlib(std::string(std::size_t{32} << 20, '\0'))) + "</data>";
  // A valid six-tile body, for cases whose fault lies elsewhere.
  const std::string good = "<data encoding=\"csv\">1,2,3,4,5,6</data>";
  const struct {
    const char* name;
    std::string map;
    const char* error;  // the whole text after "small.tmx: ", or whole when it names the tileset
  } cases[] = {
      {"truncated XML", SmallMap(good).substr(0, 200),
       "XML error at line 3: Error parsing element attribute"},
      {"empty file", "", "XML error at line 1: No document element found"},
      {"not a map", "<tileset/>", "the root element is <tileset>, not <map>"},
      {"missing tileset", SmallMap(good, R"(<tileset firstgid="1" source="gone.tsx"/>)"),
       "gone.tsx: no such file (named by small.tmx)"},
      {"gid past every tileset", SmallMap("<data encoding=\"csv\">1,2,3,4,5,9</data>"),
       "layer 'ground' at tile (2, 1) uses gid 9, past every tileset"},
      {"object gid past every tileset",
       SmallMap(
           good, "",
           R"(<objectgroup name="o"><object id="4" gid="2147483700" x="0" y="0"/></objectgroup>)"),
       "object 4 uses gid 52, past every tileset"},
      {"csv too short", SmallMap("<data encoding=\"csv\">1,2,3,4,5</data>"),
       "layer 'ground' holds 5 tiles where it has 6"},
      {"csv too long", SmallMap("<data encoding=\"csv\">1,2,3,4,5,6,7</data>"),
       "layer 'ground' holds 7 tiles where it has 6"},
      {"csv not numbers", SmallMap("<data encoding=\"csv\">1,2,x,4,5,6</data>"),
       "layer 'ground': csv data holds something other than tile ids"},
      {"base64 too short",
       SmallMap("<data encoding=\"base64\">AQAAAAIAAAADAACAAAAAAAUAAAA=</data>"),
       "layer 'ground' holds 5 tiles where it has 6"},
      {"zlib too short",
       SmallMap("<data encoding=\"base64\" "
                "compression=\"zlib\">eJxjZGBgYAJiZgaGBiDFwArEAAUAAIw=</data>"),
       "layer 'ground' holds 5 tiles where it has 6"},
      {"zip bomb", SmallMap(zipBomb),
       "layer 'ground': the zlib data inflates past the layer's 6 tiles"},
      {"corrupt zlib",
       SmallMap("<data encoding=\"base64\" compression=\"zlib\">eJxjZGBgYAJiZgaGBiDF</data>"),
       "layer 'ground': the zlib data is corrupt or cut short"},
      {"bad base64", SmallMap("<data encoding=\"base64\">AQ*A</data>"),
       "layer 'ground': the base64 data is malformed"},
      {"zstd", SmallMap("<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"),
       "layer 'ground': compression 'zstd' is not supported (zlib, gzip or none)"},
      {"compressed csv", SmallMap("<data encoding=\"csv\" compression=\"zlib\">1</data>"),
       "layer 'ground': csv data cannot be compressed"},
      {"compressed tiles", SmallMap("<data compression=\"gzip\"><tile/></data>"),
       "layer 'ground': compression 'gzip' without an encoding"},
      {"unknown encoding", SmallMap("<data encoding=\"hex\">01</data>"),
       "layer 'ground': encoding 'hex' is not supported (csv, base64 or none)"},
      {"too many xml tiles",
       SmallMap("<data><tile/><tile/><tile/><tile/><tile/><tile/><tile/></data>"),
       "layer 'ground' holds 7 tiles where it has 6"},
      {"no data", SmallMap(""), "layer 'ground' has no <data>"},
      {"bad number", SmallMap(good, "", R"(<objectgroup><object id="1" x="1e999"/></objectgroup>)"),
       "attribute x is not a number: '1e999'"},
      {"bad size",
       R"(<map orientation="orthogonal" width="-3" height="2" tilewidth="16" tileheight="16"/>)",
       "attribute width of <map> is out of range: '-3'"},
      {"unknown orientation", R"(<map orientation="spherical" tilewidth="1" tileheight="1"/>)",
       "orientation 'spherical' is not known"},
      {"polygon of two points",
       SmallMap(
           good, "",
           R"(<objectgroup><object id="7"><polygon points="0,0 1,1"/></object></objectgroup>)"),
       "polygon of object 7 has fewer than 3 points"},
      {"animation frame past the tileset",
       SmallMap(
           good,
           R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="8" columns="4">
  <image source="t.png" width="64" height="32"/>
  <tile id="0"><animation><frame tileid="7" duration="100"/><frame tileid="8" duration="100"/></animation></tile>
 </tileset>)"),
       "tile 0 of tileset 't' shows tile 8 in its animation, which the tileset does not hold"},
      {"layer past the cell limit",
       R"(<map orientation="orthogonal" width="100000" height="100000" tilewidth="1" tileheight="1"><layer name="big"><data encoding="csv">1</data></layer></map>)",
       "layer 'big' has more than 16777216 tiles"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiledMapC map;
    std::string error;
    // MemoryFiles({}) serves no file at all, so any tileset a case names is reported missing, and
    // nothing is read from disk.
    EXPECT_FALSE(ParseTiledMap(c.map, "small.tmx", map, error, MemoryFiles({})));
    std::string expected = c.error;
    // A fault inside a named tileset is prefixed with that file's name rather than the map's, so
    // those expected texts are compared whole.
    EXPECT_EQ(error,
              expected.find(".tsx: ") != std::string::npos ? expected : "small.tmx: " + expected);
    // A failed parse must leave the output empty, so a caller never works on a map half filled
    // from the bad file.
    EXPECT_TRUE(map.layers.empty() && map.tilesets.empty());  // nothing half-read is kept
  }
}

TEST(TiledMapReader, FaultsInNamedFilesNameThoseFiles) {
  // The tileset path is relative to the map's folder, so the reader asks for maps/sets/t.tsx. That
  // file is cut off inside <image.
  const std::string map = SmallMap("<data encoding=\"csv\">1,2,3,4,5,6</data>",
                                   R"(<tileset firstgid="1" source="sets/t.tsx"/>)");
  TiledMapC read;
  std::string error;
  EXPECT_FALSE(ParseTiledMap(
      map, "maps/small.tmx", read, error,
      MemoryFiles({{"maps/sets/t.tsx", "<tileset name=\"t\" tilewidth=\"16\"><image"}})));
  // The error names the tileset file where the XML broke, not the map that named it.
  EXPECT_EQ(error, "maps/sets/t.tsx: XML error at line 1: Error parsing start element tag");
  // A gzip file cut short is refused, not read as far as it goes.
  EXPECT_FALSE(ParseTiledMap("\x1f\x8b\x08\x00", "cut.tmx.gz", read, error));
  EXPECT_EQ(error, "cut.tmx.gz: the gzip file is corrupt or cut short");
  // LoadTiledMap reads the real filesystem; a missing path gives just that path and 'no such
  // file'.
  EXPECT_FALSE(LoadTiledMap("/nonexistent/map.tmx", read, error));
  EXPECT_EQ(error, "/nonexistent/map.tmx: no such file");
  // A template whose tileset's tile shape names the template again is refused, not read forever.
  const std::string loop = R"(<template><tileset firstgid="1" name="l" tilewidth="8" tileheight="8"
 tilecount="1" columns="1"><image source="l.png" width="8" height="8"/><tile id="0"><objectgroup>
 <object id="1" template="c.tx"/></objectgroup></tile></tileset><object gid="1"/></template>)";
  // m.tmx's object uses c.tx, whose embedded tileset gives tile 0 a shape that uses c.tx again.
  // Both resolve to maps/c.tx, so the reader must notice the repeat instead of recursing.
  EXPECT_FALSE(ParseTiledMap(
      R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
 <objectgroup name="o"><object id="1" template="c.tx"/></objectgroup></map>)",
      "maps/m.tmx", read, error, MemoryFiles({{"maps/c.tx", loop}})));
  // The error is charged to the template, the file where the loop closes.
  EXPECT_EQ(error, "maps/c.tx: the template names itself through its tileset");
}

// Each template's tileset lies one folder down and names the template again from there, so no
// file is ever read twice: only the depth ends it (it ran out of stack before).
TEST(TiledMapReader, TemplatesNestedThroughTilesetsStopAtADepth) {
  // Every path is answered. Any .tx is the same template and anything else is the same tileset,
  // and each names the other one folder deeper.
  TiledLoadOptionsC options;
  options.readFile = [](const std::string& path, std::string& bytes, std::string&) {
    bytes =
        path.ends_with(".tx")
            ? R"(<template><tileset firstgid="1" source="d/s.tsx"/><object gid="1" width="8" height="8"/></template>)"
            : R"(<tileset name="s" tilewidth="8" tileheight="8" tilecount="1" columns="1"><image source="i.png" width="8" height="8"/><tile id="0"><objectgroup><object id="1" template="t/a.tx"/></objectgroup></tile></tileset>)";
    // No read ever fails, so only the depth bound can end the chain.
    return true;
  };
  TiledMapC map;
  std::string error;
  EXPECT_FALSE(ParseTiledMap(
      R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8"><objectgroup name="o"><object id="1" template="t/a.tx"/></objectgroup></map>)",
      "m.tmx", map, error, options));
  // Paths grow as t/a.tx, t/d/t/a.tx and so on: each template's tileset is at d/s.tsx below it and
  // names t/a.tx from there. Eight appends give the ninth template, the first past the limit of 8.
  std::string deepest = "t/";
  for (int depth = 1; depth < 9; ++depth) deepest += "d/t/";
  EXPECT_EQ(error, deepest + "a.tx: templates are nested more than 8 deep");
}

// One map covers resolution across files: a tileset and a template in ../shared, nested groups
// whose settings combine, and each object shape.
TEST(TiledMapReader, TemplatesTilesetsGroupsAndProperties) {
  const std::string map =
      R"(<map orientation="orthogonal" width="3" height="2" tilewidth="16" tileheight="16">
 <properties><property name="music" value="calm"/></properties>
 <tileset firstgid="1" name="a" tilewidth="16" tileheight="16" tilecount="4" columns="2"><image source="a.png" width="32" height="32"/></tileset>
 <tileset firstgid="5" source="../shared/b.tsx"/>
 <group name="outer" offsetx="10" opacity="0.5" parallaxx="0.5">
  <group name="inner" offsety="4" visible="0">
   <objectgroup name="things" opacity="0.5" offsetx="1">
    <object id="3" template="../shared/crate.tx" x="30" y="40">
     <properties><property name="weight" type="float" value="9"/></properties>
    </object>
    <object id="4" template="../shared/crate.tx" name="named" gid="2147483653" x="1" y="2"/>
    <object id="5" name="hill" x="0" y="0"><polyline points="0,0 8,-2.5 16,0"/></object>
    <object id="6" x="2" y="2" width="4" height="6"><ellipse/></object>
   </objectgroup>
  </group>
 </group>
 <imagelayer name="sky" repeatx="1"><image source="sky.png" width="100" height="50"/></imagelayer>
</map>)";
  // Tile 1 is listed before tile 0 in this image collection (columns 0). Tile(1) still returns
  // b1.png below, so tiles are looked up by id, not by position.
  const std::string tileset =
      R"(<tileset name="b" tilewidth="8" tileheight="8" tilecount="2" columns="0">
 <tileoffset x="0" y="4"/>
 <tile id="1" type="solid"><image source="img/b1.png" width="8" height="8"/>
  <objectgroup><object id="1" x="0" y="2" width="8" height="6"/><object id="2" x="0" y="0"><polygon points="0,0 8,0 4,4"/></object></objectgroup>
  <properties><property name="light" type="bool" value="true"/></properties>
 </tile>
 <tile id="0"><image source="img/b0.png" width="8" height="8"/></tile>
</tileset>)";
  // The template's tileset is b.tsx beside it, first gid 1, so its gid 2 is b's tile id 1.
  const std::string crate = R"(<template><tileset firstgid="1" source="b.tsx"/>
 <object name="crate" type="box" gid="2" width="8" height="8">
  <properties><property name="weight" type="float" value="2"/><property name="bodyType" value="static"/></properties>
 </object></template>)";
  TiledMapC read;
  std::string error;
  // The template is served only as shared/crate.tx.gz, yet the map names ../shared/crate.tx. The
  // read succeeds only if the reader also tries the .gz name.
  ASSERT_TRUE(
      ParseTiledMap(map, "maps/m.tmx", read, error,
                    MemoryFiles({{"shared/b.tsx", tileset}, {"shared/crate.tx.gz", crate}})))
      << error;
  EXPECT_EQ(FindTiledProperty(read.properties, "music")->value, "calm");
  ASSERT_EQ(read.tilesets.size(), 2u);
  const TiledTilesetC& b = read.tilesets[1];
  // The source is stored resolved against the map's folder maps/, with the .. folded away.
  EXPECT_EQ(b.source, "shared/b.tsx");
  EXPECT_EQ(b.offsetY, 4);
  ASSERT_NE(b.Tile(1), nullptr);
  // Images inside the tileset resolve against the tileset's own folder, shared/, not the map's.
  EXPECT_EQ(b.Tile(1)->image.source, "shared/img/b1.png");
  EXPECT_EQ(b.Tile(1)->type, "solid");
  ASSERT_EQ(b.Tile(1)->collision.size(), 2u);
  EXPECT_EQ(b.Tile(1)->collision[1].shape, TiledShapeE::kPolygon);
  EXPECT_EQ(FindTiledProperty(b.Tile(1)->properties, "light")->value, "true");

  // Groups are no layers of their own. Their one object layer comes out at the top level, followed
  // by the image layer.
  ASSERT_EQ(read.layers.size(), 2u);
  const TiledLayerC& things = read.layers[0];
  // Group names are joined with '/', outermost first.
  EXPECT_EQ(things.group, "outer/inner");
  // Offsets add up through the chain: 10 from outer plus 1 from the layer gives 11, and y is 4
  // from inner alone.
  EXPECT_DOUBLE_EQ(things.offsetX, 11);
  EXPECT_DOUBLE_EQ(things.offsetY, 4);
  // Opacities multiply: outer's 0.5 times the layer's 0.5 gives 0.25.
  EXPECT_DOUBLE_EQ(things.opacity, 0.25);
  EXPECT_DOUBLE_EQ(things.parallaxX, 0.5);
  // inner's visible="0" hides the layer, although the layer sets no visibility itself.
  EXPECT_FALSE(things.visible);
  ASSERT_EQ(things.objects.size(), 4u);
  // The template's gid 2 counts from its own tileset's first gid 1: the map holds b at 5.
  const TiledObjectC& crate3 = things.objects[0];
  EXPECT_EQ(crate3.name, "crate");
  EXPECT_EQ(crate3.type, "box");
  // b's tile 1 in the map is 5 + 1 = 6.
  EXPECT_EQ(crate3.gid, 6u);
  EXPECT_EQ(crate3.shape, TiledShapeE::kTile);
  // The position comes from the object and the size, 8, from the template.
  EXPECT_DOUBLE_EQ(crate3.x, 30);
  EXPECT_DOUBLE_EQ(crate3.width, 8);
  EXPECT_EQ(FindTiledProperty(crate3.properties, "weight")->value, "9");  // the object's own wins
  // Properties the object does not set come from the template.
  EXPECT_EQ(FindTiledProperty(crate3.properties, "bodyType")->value, "static");
  // An object's own gid is the map's already, flags kept.
  EXPECT_EQ(things.objects[1].name, "named");
  // 2147483653 in the file is flag bit 31 over gid 5. Neither the template's gid nor its name
  // replaces the object's own.
  EXPECT_EQ(things.objects[1].gid, 0x80000005u);
  EXPECT_EQ(things.objects[2].shape, TiledShapeE::kPolyline);
  ASSERT_EQ(things.objects[2].points.size(), 3u);
  // Polyline points keep their fractional and negative values as written.
  EXPECT_DOUBLE_EQ(things.objects[2].points[1].y, -2.5);
  EXPECT_EQ(things.objects[3].shape, TiledShapeE::kEllipse);

  const TiledLayerC& sky = read.layers[1];
  EXPECT_EQ(sky.kind, TiledLayerKindE::kImage);
  // The image layer's source resolves against the map's folder, maps/.
  EXPECT_EQ(sky.image.source, "maps/sky.png");
  EXPECT_TRUE(sky.repeatX);
  // repeaty is not given and reads as false.
  EXPECT_FALSE(sky.repeatY);
}

// The layers' cells and the shapes' points are counted over the whole map, templates' copies
// included, so many layers or objects each under their own bound still stop at the map's.
TEST(TiledMapReader, MapWideBounds) {
  // A second 3 x 2 layer. With SmallMap's own layer the map holds 6 + 6 = 12 cells, so a bound of
  // 12 passes and 11 fails.
  const std::string layer =
      R"(<layer name="more" width="3" height="2"><data encoding="csv">1,1,1,1,1,1</data></layer>)";
  // Layer a is one 2 x 2 chunk, 4 cells. Layer b's chunks at (0,0) and (4,4) join into a 5 x 5
  // rectangle of 25 cells, so the map holds 29.
  const std::string chunks =
      R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8" infinite="1">
 <layer name="a"><data encoding="csv"><chunk x="0" y="0" width="2" height="2">0,0,0,0</chunk></data></layer>
 <layer name="b"><data encoding="csv"><chunk x="0" y="0" width="1" height="1">0</chunk>
  <chunk x="4" y="4" width="1" height="1">0</chunk></data></layer></map>)";
  // A triangle of 3 points, copied into each object that uses this template.
  const std::string triangle =
      R"(<template><object width="8" height="8"><polygon points="0,0 8,0 4,4"/></object></template>)";
  // Counting 3 points for the template's own triangle and 3 for each of its two users gives 9.
  const std::string twoCopies = SmallMap(
      "<data encoding=\"csv\">1,2,3,4,5,6</data>", "",
      R"(<objectgroup name="o"><object id="1" template="tri.tx"/><object id="2" template="tri.tx"/></objectgroup>)");
  const struct {
    const char* name;
    std::string map;
    std::size_t cells, points;
    const char* error;  // after "small.tmx: "; empty when the map is read
  } cases[] = {
      {"layers at the bound", SmallMap("<data encoding=\"csv\">1,2,3,4,5,6</data>", "", layer), 12,
       8, ""},
      {"layers past the bound", SmallMap("<data encoding=\"csv\">1,2,3,4,5,6</data>", "", layer),
       11, 8, "the map's layers hold more than 11 tiles"},
      // The second layer's chunks are two cells, but the rectangle joining them is 25.
      {"joined chunks past the bound", chunks, 28, 8, "the map's layers hold more than 28 tiles"},
      {"chunks at the bound", chunks, 29, 8, ""},
      // The template's own triangle and its two copies.
      {"copied points at the bound", twoCopies, 100, 9, ""},
      {"copied points past the bound", twoCopies, 100, 8,
       "the map's shapes hold more than 8 points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiledLoadOptionsC options = MemoryFiles({{"tri.tx", triangle}});
    // Lowering the bounds lets a map of a few cells or points reach them.
    options.maxMapCells = c.cells;
    options.maxMapPoints = c.points;
    TiledMapC map;
    std::string error;
    const bool read = ParseTiledMap(c.map, "small.tmx", map, error, options);
    // An empty expected error means the map must read, and error stays empty. Any other means
    // failure with exactly that text after the file name.
    EXPECT_EQ(read, *c.error == '\0');
    EXPECT_EQ(error, read ? "" : std::string("small.tmx: ") + c.error);
  }
}

// Every encoding of <data> reaches the chunks inside it.
TEST(TiledMapReader, InfiniteMapsJoinTheirChunks) {
  // Packs each gid as four bytes, least significant first, the layout the base64 bodies hold.
  auto bytes = [](std::vector<std::uint32_t> gids) {
    std::string out;
    for (std::uint32_t gid : gids) {
      for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(gid >> shift & 0xff);
    }
    return out;
  };
  const struct {
    const char* encoding;  // the attributes of <data>
    std::string first, second;
  } cases[] = {
      {R"(encoding="csv")", "1,2", "3,\n4"},
      {"", R"(<tile gid="1"/><tile gid="2"/>)", R"(<tile gid="3"/><tile gid="4"/>)"},
      {R"(encoding="base64")", Base64(bytes({1, 2})), Base64(bytes({3, 4}))},
      {R"(encoding="base64" compression="zlib")", Base64(Zlib(bytes({1, 2}))),
       Base64(Zlib(bytes({3, 4})))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    // The first chunk spans x -2..-1 at y 0 and the second x 2 at y -1..0. Their bounding box is x
    // -2..2 by y -1..0: origin (-2, -1), size 5 x 2.
    const std::string map =
        R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8" infinite="1">
 <tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="4" columns="2"/>
 <layer name="l"><data )" +
        std::string(c.encoding) + R"(>
  <chunk x="-2" y="0" width="2" height="1">)" +
        c.first + R"(</chunk>
  <chunk x="2" y="-1" width="1" height="2">)" +
        c.second + R"(</chunk>
 </data></layer></map>)";
    TiledMapC read;
    std::string error;
    // No options are passed; the tileset is embedded, so no other file is needed.
    ASSERT_TRUE(ParseTiledMap(map, "inf.tmx", read, error)) << error;
    const TiledLayerC& layer = read.layers[0];
    EXPECT_EQ(layer.originX, -2);
    EXPECT_EQ(layer.originY, -1);
    EXPECT_EQ(layer.width, 5);
    EXPECT_EQ(layer.height, 2);
    // Row y -1 holds only 3, at x 2 (index 4). Row y 0 holds 1 and 2 at x -2 and -1 (indices 5 and
    // 6) and 4 at x 2 (index 9). Every cell outside a chunk is 0.
    EXPECT_EQ(layer.gids, (std::vector<std::uint32_t>{0, 0, 0, 0, 3, 1, 2, 0, 0, 4}));
  }
}

// The editor's own examples, as Debian ships them (some gzip-compressed, tilesets too).
TEST(TiledMapReader, ReadsTheEditorsExamples) {
  // Expected values per example. objects counts the objects of every layer together.
  const struct {
    const char* path;
    TiledOrientationE orientation;
    int width, height, tileWidth, tileHeight;
    std::size_t tilesets, layers, objects;
  } cases[] = {
      {"desert.tmx", TiledOrientationE::kOrthogonal, 40, 40, 32, 32, 1, 1, 0},
      {"sewers.tmx", TiledOrientationE::kOrthogonal, 50, 50, 24, 24, 1, 2, 0},
      {"rpg/island.tmx", TiledOrientationE::kOrthogonal, 58, 47, 16, 16, 1, 4, 3},
      {"sticker-knight/map/sandbox.tmx.gz", TiledOrientationE::kOrthogonal, 79, 45, 32, 32, 1, 9,
       114},
      {"sticker-knight/map/sandbox2.tmx.gz", TiledOrientationE::kOrthogonal, 80, 31, 32, 32, 1, 8,
       103},
      {"orthogonal-outside.tmx.gz", TiledOrientationE::kOrthogonal, 45, 31, 16, 16, 1, 3, 29},
      {"perspective_walls.tmx", TiledOrientationE::kOrthogonal, 32, 32, 31, 31, 1, 3, 0},
      {"isometric_grass_and_water.tmx", TiledOrientationE::kIsometric, 25, 25, 64, 32, 1, 1, 0},
      {"isometric_staggered_grass_and_water.tmx.gz", TiledOrientationE::kStaggered, 25, 50, 64, 32,
       1, 1, 0},
      {"hexagonal-mini.tmx", TiledOrientationE::kHexagonal, 0, 0, 0, 0, 1, 0, 0},
      {"test_hexagonal_tile_60x60x30.tmx", TiledOrientationE::kHexagonal, 0, 0, 0, 0, 1, 0, 0},
      {"sewer_automap/rule_001.tmx", TiledOrientationE::kOrthogonal, 0, 0, 0, 0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TiledMapC map;
    std::string error;
    // ASSERT ends the test at the first example that fails to load, so the maps after it go
    // unchecked.
    ASSERT_TRUE(LoadTiledMap(kExamples + c.path, map, error)) << error;
    EXPECT_EQ(map.orientation, c.orientation);
    EXPECT_EQ(map.tilesets.size(), c.tilesets);
    // Zero in the table: not checked for this map.
    if (c.width) {
      EXPECT_EQ(map.width, c.width);
    }
    if (c.height) {
      EXPECT_EQ(map.height, c.height);
    }
    if (c.tileWidth) {
      EXPECT_EQ(map.tileWidth, c.tileWidth);
    }
    if (c.tileHeight) {
      EXPECT_EQ(map.tileHeight, c.tileHeight);
    }
    if (c.layers) {
      EXPECT_EQ(map.layers.size(), c.layers);
    }
    if (c.objects) {
      std::size_t objects = 0;
      for (const TiledLayerC& layer : map.layers) objects += layer.objects.size();
      EXPECT_EQ(objects, c.objects);
    }
    // For every tile layer, whatever the table checks, the gid count must equal width times
    // height.
    for (const TiledLayerC& layer : map.layers) {
      if (layer.kind == TiledLayerKindE::kTiles) {
        EXPECT_EQ(layer.gids.size(), std::size_t(layer.width) * std::size_t(layer.height));
      }
    }
  }
}

TEST(TiledMapReader, StickerKnightSandboxInDetail) {
  TiledMapC map;
  std::string error;
  ASSERT_TRUE(LoadTiledMap(kExamples + "sticker-knight/map/sandbox.tmx.gz", map, error)) << error;
  // Only the red and alpha channels of the background are checked.
  EXPECT_EQ(map.background.r, 0x27);
  EXPECT_EQ(map.background.a, 255);
  // Its one tileset is objs.tsx, shipped as objs.tsx.gz: an image collection of 62 pictures.
  const TiledTilesetC& objs = map.tilesets[0];
  // The source keeps the plain .tsx name, resolved to a full path from the map's folder.
  EXPECT_EQ(objs.source, kExamples + "sticker-knight/map/objs.tsx");
  EXPECT_EQ(objs.tileCount, 62);
  // Tile images resolve against the tileset's folder, which here is the map's.
  EXPECT_EQ(objs.Tile(0)->image.source, kExamples + "sticker-knight/map/alter.png");
  std::map<std::string, const TiledLayerC*> layers;
  for (const TiledLayerC& layer : map.layers) layers[layer.name] = &layer;
  // Layers are indexed by name, so this size check also proves the 9 names are distinct.
  ASSERT_EQ(layers.size(), 9u);
  EXPECT_DOUBLE_EQ(layers["shading"]->opacity, 0.36);
  EXPECT_FALSE(layers["bounds"]->visible);
  // The ground layer: 35 pictures, 16 of them static bodies with friction 1.
  std::size_t statics = 0;
  // Objects without bodyType are skipped. Each that has it must be static, with friction '1'
  // compared as text.
  for (const TiledObjectC& object : layers["ground"]->objects) {
    const TiledPropertyC* body = FindTiledProperty(object.properties, "bodyType");
    if (!body) continue;
    EXPECT_EQ(body->value, "static");
    EXPECT_EQ(FindTiledProperty(object.properties, "friction")->value, "1");
    ++statics;
  }
  EXPECT_EQ(layers["ground"]->objects.size(), 35u);
  EXPECT_EQ(statics, 16u);
  // The game layer's objects come from templates: one hero, two blocks, six diamonds.
  std::map<std::string, int> byName;
  for (const TiledObjectC& object : layers["game"]->objects) {
    // The key is name/type, so an empty side shows what is missing: 'block/' has no type and
    // '/coin' no name.
    byName[object.name + "/" + object.type]++;
    EXPECT_EQ(object.shape, TiledShapeE::kTile);
    // Every template-made object's gid must fall inside one of the map's tilesets.
    EXPECT_NE(map.TilesetOf(object.gid), nullptr);
  }
  EXPECT_EQ(byName, (std::map<std::string, int>{{"hero/hero", 1}, {"block/", 2}, {"/coin", 6}}));
  const TiledObjectC& hero = layers["game"]->objects[0];
  // The game layer lists the hero first, with the gid, width and position the packaged file gives
  // it.
  EXPECT_EQ(hero.gid, 22u);
  EXPECT_DOUBLE_EQ(hero.width, 128);
  EXPECT_DOUBLE_EQ(hero.x, 45);
}
