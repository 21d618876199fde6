/*
 * Checks how command-line words become a LaunchArgs and which of them stop the start. Words go
 * through parse(), which adds the program name and calls parse_launch_args; a refused word or
 * value leaves its reason in one of several error fields. check_parse_errors turns those fields
 * into a LaunchCheck with an exit status and a message, and further checks judge options that are
 * fine alone but not together. A LaunchCheck tests false when the start may go on. Most tests walk
 * a table whose rows name the LaunchArgs field by a pointer to member.
 */
#include "app/shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/native_choice.h"
#include "core/read_file.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Parses a command line given without the program name.
LaunchArgs parse(std::vector<std::string> words) {
  // The pointers borrow from `words`, which is a copy that lives until the return. No null pointer
  // ends the array, as it would in a real argv, so the parser has to go by the count.
  std::vector<const char*> argv = {"tamrok"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  return parse_launch_args(static_cast<int>(argv.size()), argv.data());
}

// Names the command line in failure messages: {"--scale", "3"} becomes "--scale 3".
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Parses `words` with --no-save after them: parsing stops at the error (--no-save is never
// read), which lands in `field` as `reason`, and start-up ends with `status` and `message`.
void expect_stopped(const std::vector<std::string>& words, std::string LaunchArgs::*field,
                    const std::string& reason, int status, const std::string& message) {
  // The extra word is a probe. It is valid by itself, so no_save stays false only if the parser
  // gave up before reaching it.
  std::vector<std::string> with_next = words;
  with_next.push_back("--no-save");
  const LaunchArgs a = parse(with_next);
  // `field` picks which error member must hold the reason, so a reason stored under the wrong kind
  // of error fails here even if the final message would read the same.
  EXPECT_EQ(a.*field, reason) << joined(words);
  EXPECT_FALSE(a.no_save) << joined(words) << ": parsing went on after the error";
  const LaunchCheck check = check_parse_errors(a);
  EXPECT_EQ(check.status, status) << joined(words);
  EXPECT_EQ(check.message, message) << joined(words);
}

// GoogleTest builds a new fixture object for each test, so the variable is held at null for the
// length of one test and a developer's own TAMROK_ROM doesn't leak into the expected defaults.
class CommandLine : public ::testing::Test {
  ScopedEnv no_rom_{"TAMROK_ROM", nullptr};
};

// Scale and frames are optionals, so that a given 0 differs from an option left out: AutomatedRuns
// relies on this for "--frames 0". The plain integers use -1 instead, which means that "--shot-row
// -1" reads the same as no option.
TEST_F(CommandLine, NoArgumentsGiveTheDefaults) {
  const LaunchArgs a = parse({});
  EXPECT_FALSE(a.scale.has_value());
  EXPECT_FALSE(a.frames.has_value());
  EXPECT_EQ(a.rom, "");
  EXPECT_EQ(a.native, "all");
  EXPECT_EQ(a.shot_row, -1);
  EXPECT_EQ(a.shot_map, -1);
  EXPECT_EQ(a.shot_effect_frame, -1);
  EXPECT_EQ(a.shot_gb_weight, -1);
  EXPECT_EQ(a.shot_start_level, 2);
  EXPECT_EQ(a.shot_camera, (std::array<float, 4>{16.0f, 24.0f, 1.5f, 1.5f}));
  EXPECT_FALSE(a.audio_review.has_value());
  EXPECT_TRUE(a.error.empty() && a.value_error.empty() && a.render_reset_error.empty());
  // False here means nothing to refuse, which is the status 0 case.
  EXPECT_FALSE(check_parse_errors(a));
}

// This inner ScopedEnv overlays the one in the fixture and is destroyed before it. The command
// line wins over the environment when both name a ROM.
TEST_F(CommandLine, RomComesFromTheEnvironmentUnlessGiven) {
  ScopedEnv rom("TAMROK_ROM", "/env/game.wsc");
  EXPECT_EQ(parse({}).rom, "/env/game.wsc");
  EXPECT_EQ(parse({"--rom", "/cli/game.zip"}).rom, "/cli/game.zip");
  // A value-taking option given last is refused, leaving the environment's ROM unread.
  EXPECT_EQ(parse({"--rom"}).usage_error, "--rom needs a value");
  EXPECT_EQ(parse({"--frames"}).usage_error, "--frames needs a value");
}

// Options that take free text share one table. --renderer and --mod are left out of it: the first
// accepts two fixed words, so the probe value would be refused, and the second appends to a list.
// --native takes the probe because its name is checked later, by check_native_name.
TEST_F(CommandLine, TextOptionsStoreTheirValue) {
  const struct {
    const char* option;
    std::string LaunchArgs::*field;
  } kCases[] = {
      {"--audio-review", &LaunchArgs::audio_review_dir},
      {"--rom", &LaunchArgs::rom},
      {"--assets", &LaunchArgs::assets},
      {"--english", &LaunchArgs::english},
      {"--native", &LaunchArgs::native},
      {"--record", &LaunchArgs::record},
      {"--sram", &LaunchArgs::sram},
      {"--live-picture-log", &LaunchArgs::live_picture_log},
      {"--frame-timing-log", &LaunchArgs::frame_log},
      {"--frame-picture-log", &LaunchArgs::frame_log},
      {"--config", &LaunchArgs::config},
      {"--shot-overlay", &LaunchArgs::shot_overlay},
      {"--shot-page", &LaunchArgs::shot_page},
      {"--inputs", &LaunchArgs::inputs},
      {"--shot-keys", &LaunchArgs::shot_keys},
      {"--shot-options-sequence", &LaunchArgs::shot_options_sequence},
      {"--shot-mask", &LaunchArgs::shot_mask},
      {"--shot-state", &LaunchArgs::shot_state},
      {"--shot-map-batch", &LaunchArgs::shot_map_batch},
      {"--shot-soak", &LaunchArgs::shot_soak},
      {"--shot-store", &LaunchArgs::shot_store},
      {"--shot-audio", &LaunchArgs::shot_audio},
  };
  // With {"--rom", "--any-rom", "--no-save"}, the middle word must end up in rom, any_rom must
  // stay false, and no_save must be set. Together the three checks show that exactly one word was
  // consumed and that parsing went on.
  for (const auto& c : kCases) {
    // The value may look like an option: it is taken as the value all the same.
    const LaunchArgs a = parse({c.option, "--any-rom", "--no-save"});
    EXPECT_EQ(a.*c.field, "--any-rom") << c.option;
    EXPECT_FALSE(a.any_rom) << c.option << " did not consume its value";
    EXPECT_TRUE(a.no_save) << c.option << " stopped the walk";
  }
  // Both log options store their path in frame_log, so this flag is what tells a picture log from
  // a timing log.
  EXPECT_TRUE(parse({"--frame-picture-log", "f.csv"}).frame_picture_log);
  EXPECT_FALSE(parse({"--frame-timing-log", "f.csv"}).frame_picture_log);
  EXPECT_EQ(parse({"--renderer", "legacy"}).renderer, "legacy");
  EXPECT_EQ(parse({"--renderer", "gpu"}).renderer, "gpu");
  // "none" is stored as an empty string, while "all" is the default and other names are kept as
  // typed.
  EXPECT_EQ(parse({"--native", "none"}).native, "");
  EXPECT_EQ(parse({"--native", "draw_player_sprite"}).native, "draw_player_sprite");
  // Repeats are kept in the order given, and the kind of file makes no difference at this stage.
  EXPECT_EQ(parse({"--mod", "a", "--mod", "b.tmr", "--mod", "c.zip"}).mods,
            (std::vector<std::string>{"a", "b.tmr", "c.zip"}));
}

// A flag is followed by "--rom x" because a flag that wrongly took a value would swallow "--rom",
// leaving rom without its "x".
TEST_F(CommandLine, FlagsSetTheirField) {
  const struct {
    const char* option;
    bool LaunchArgs::*field;
  } kCases[] = {
      {"--touch-controls", &LaunchArgs::touch_controls},
      {"--any-rom", &LaunchArgs::any_rom},
      {"--verbose", &LaunchArgs::verbose},
      {"--no-save", &LaunchArgs::no_save},
      {"--shot-ff-review", &LaunchArgs::shot_ff_review},
      {"--enhanced-graphics", &LaunchArgs::enhanced_graphics},
      {"--no-snap-to-grid", &LaunchArgs::no_snap_to_grid},
      {"--shot-native-ui", &LaunchArgs::shot_native_ui},
      {"--shot-badges", &LaunchArgs::shot_badges},
      {"--shot-state-frames", &LaunchArgs::shot_state_frames},
      {"--shot-field-party", &LaunchArgs::shot_field_party},
      {"--shot-field-walk", &LaunchArgs::shot_field_walk},
      {"--shot-audit-only", &LaunchArgs::shot_audit_only},
      {"--shot-timing-only", &LaunchArgs::shot_timing_only},
      {"--shot-field-npcs", &LaunchArgs::shot_field_npcs},
      {"--shot-native-npcs", &LaunchArgs::shot_native_npcs},
      {"--shot-mode7-flat", &LaunchArgs::shot_mode7_flat},
      {"--shot-mode7-steps", &LaunchArgs::shot_mode7_steps},
      {"--shot-mode7-no-walk", &LaunchArgs::shot_mode7_no_walk},
      {"--shot-mode7-entry", &LaunchArgs::shot_mode7_entry},
      {"--shot-mode7-north", &LaunchArgs::shot_mode7_north},
      {"--shot-fidelity-steps", &LaunchArgs::shot_fidelity_steps},
      {"--identity-shader", &LaunchArgs::identity_shader},
  };
  for (const auto& c : kCases) {
    const LaunchArgs a = parse({c.option, "--rom", "x"});
    EXPECT_TRUE(a.*c.field) << c.option;
    EXPECT_EQ(a.rom, "x") << c.option << " consumed the next argument";
    // Confirms that the field starts out false, without which the check for true above would prove
    // nothing about the option.
    EXPECT_FALSE(parse({}).*c.field) << c.option;
  }
  // The entry flag also turns on the steps flag, so giving it alone asks for the whole step
  // series.
  EXPECT_TRUE(parse({"--shot-mode7-entry"}).shot_mode7_steps);
  const LaunchArgs a = parse({"--any-rom", "--no-save"});
  EXPECT_TRUE(a.any_rom && a.no_save);
  EXPECT_FALSE(check_parse_errors(a));
}

// Numbers read as C atoi reads them, brought into range where the option says so.
TEST_F(CommandLine, NumbersAreReadAndBroughtIntoRange) {
  // Rows show the treatments side by side. --shot-row keeps negatives as they are, while
  // --live-warmup and --shot-effect-frame raise them to 0, so -5 gives 0. Even a negative number
  // far too long for an int gives 0 for --live-warmup, whereas one too large on the positive side
  // is refused, as OutOfRangeValuesAreRefused shows. Spaces around a number are accepted. A list
  // cut short, such as "640" or "74", leaves the later fields at their defaults.
  const struct {
    std::vector<std::string> words;
    int LaunchArgs::*field;
    int expected;
  } kCases[] = {
      {{"--shot-row", "7"}, &LaunchArgs::shot_row, 7},
      {{"--shot-row", "-1"}, &LaunchArgs::shot_row, -1},
      // --shot-row is stored as given, whatever the page holds.
      {{"--shot-row", "-2"}, &LaunchArgs::shot_row, -2},
      {{"--shot-row", "5000"}, &LaunchArgs::shot_row, 5000},
      {{"--shot-row", "-2147483648"}, &LaunchArgs::shot_row, -2147483648},
      {{"--live-warmup", "120"}, &LaunchArgs::live_warmup, 120},
      {{"--live-warmup", "-5"}, &LaunchArgs::live_warmup, 0},
      {{"--live-warmup", "10000001"}, &LaunchArgs::live_warmup, 10'000'001},
      {{"--live-warmup", "2147483647"}, &LaunchArgs::live_warmup, 2147483647},
      {{"--live-warmup", "-99999999999999999999"}, &LaunchArgs::live_warmup, 0},
      {{"--shot-display-hz", "60"}, &LaunchArgs::shot_display_hz, 60},
      {{"--shot-effect-frame", "-3"}, &LaunchArgs::shot_effect_frame, 0},
      {{"--shot-effect-frame", "40"}, &LaunchArgs::shot_effect_frame, 40},
      {{"--shot-effect-frame", "10000001"}, &LaunchArgs::shot_effect_frame, 10'000'001},
      {{"--shot-effect-frame", "2147483647"}, &LaunchArgs::shot_effect_frame, 2147483647},
      {{"--shot-gb-weight", "128"}, &LaunchArgs::shot_gb_weight, 128},
      {{"--shot-run", " 12 "}, &LaunchArgs::shot_run, 12},
      {{"--shot-display-hz", "1000"}, &LaunchArgs::shot_display_hz, 1000},
      {{"--shot-benchmark", "1000"}, &LaunchArgs::shot_benchmark, 1000},
      {{"--shot-gb-weight", "256"}, &LaunchArgs::shot_gb_weight, 256},
      {{"--shot-start-level", "0"}, &LaunchArgs::shot_start_level, 0},
      {{"--shot-size", "640x360"}, &LaunchArgs::shot_width, 640},
      {{"--shot-size", "640x360"}, &LaunchArgs::shot_height, 360},
      {{"--shot-size", "640"}, &LaunchArgs::shot_height, 0},  // not reached: unchanged
      {{"--shot-map", "74,10,12"}, &LaunchArgs::shot_map, 74},
      {{"--shot-map", "74,10,12"}, &LaunchArgs::shot_x, 10},
      {{"--shot-map", "74,10,12"}, &LaunchArgs::shot_y, 12},
      {{"--shot-map", "74"}, &LaunchArgs::shot_x, 0},
  };
  for (const auto& c : kCases) {
    const LaunchArgs a = parse(c.words);
    EXPECT_EQ(a.*c.field, c.expected) << joined(c.words);
    // Needed besides the value check, because a refused option could leave a default that happens
    // to equal the expected number, as with shot_height 0.
    EXPECT_EQ(a.value_error, "") << joined(c.words);
  }
  // Scale and frames are optionals, so they can't go through the table of int members.
  EXPECT_EQ(parse({"--scale", "3"}).scale, 3);
  EXPECT_EQ(parse({"--scale", "1"}).scale, 1);
  EXPECT_EQ(parse({"--scale", "73"}).scale, 73);
  // The largest frame count that fits 32 unsigned bits; one more is refused.
  EXPECT_EQ(parse({"--frames", "4294967295"}).frames, 4294967295u);
  EXPECT_EQ(parse({"--frames", "100"}).frames, 100u);
}

TEST_F(CommandLine, RepeatableFixtureOptionsAppend) {
  // One command line carries several uses of the same option, mixed with other options, so that
  // the lists are shown to grow without disturbing each other. The last word, --no-save, proves
  // that parsing reached the end.
  const LaunchArgs a = parse({"--shot-capture",
                              "5",
                              "--shot-capture",
                              "-4",
                              "--shot-capture",
                              "2147483647",
                              "--shot-render-reset",
                              "12:device",
                              "--shot-render-reset",
                              "3:targets",
                              "--shot-render-reset",
                              "-2:lost",
                              "--shot-render-reset",
                              "2147483647:device",
                              "--shot-hold",
                              "d0dc=4a",
                              "--shot-hold",
                              "0x10=0xff",
                              "--shot-step",
                              "300:-1",
                              "--shot-step",
                              "600:+2",
                              "--shot-poke",
                              "c813=1@75",
                              "--shot-camera",
                              "20,30.5",
                              "--no-save"});
  // Stops the test at once on a refusal, since the indexed checks below need the lists to be
  // filled.
  ASSERT_TRUE(a.value_error.empty()) << a.value_error;
  // The view number -4 is raised to 0 and kept in its place, so a negative capture asks for the
  // first view and isn't dropped.
  EXPECT_EQ(a.shot_captures, (std::vector<std::uint64_t>{5, 0, 2147483647}));
  ASSERT_EQ(a.render_resets.size(), 4u);
  EXPECT_EQ(a.render_resets[0].view, 12u);
  // The three words map to neighbouring codes: targets to 0x2000, device to 0x2001 and lost to
  // 0x2002.
  EXPECT_EQ(a.render_resets[0].kind, 0x2001);
  EXPECT_EQ(a.render_resets[1].kind, 0x2000);
  EXPECT_EQ(a.render_resets[2].view, 0u);
  EXPECT_EQ(a.render_resets[2].kind, 0x2002);
  EXPECT_EQ(a.render_resets[3].view, 2147483647u);
  ASSERT_EQ(a.shot_holds.size(), 2u);
  // Addresses and values are read as hexadecimal with or without 0x: "d0dc=4a" and "0x10=0xff"
  // both parse.
  EXPECT_EQ(a.shot_holds[0].address, 0xD0DC);
  EXPECT_EQ(a.shot_holds[0].value, 0x4A);
  EXPECT_EQ(a.shot_holds[1].address, 0x10);
  EXPECT_EQ(a.shot_holds[1].value, 0xFF);
  ASSERT_EQ(a.shot_steps.size(), 2u);
  EXPECT_EQ(a.shot_steps[0].frame, 300u);
  // The sign is part of the step, so "300:-1" goes down one and "600:+2" goes up two.
  EXPECT_EQ(a.shot_steps[0].step, -1);
  EXPECT_EQ(a.shot_steps[1].step, 2);
  ASSERT_EQ(a.shot_pokes.size(), 1u);
  EXPECT_EQ(a.shot_pokes[0].address, 0xC813u);
  EXPECT_EQ(a.shot_pokes[0].value, 1u);
  // The frame after the @ is decimal, unlike the address and value before it: "c813=1@75" is frame
  // 75.
  EXPECT_EQ(a.shot_pokes[0].frame, 75u);
  // Two numbers were given, so the first two fields change and the last two keep their default of
  // 1.5.
  EXPECT_EQ(a.shot_camera, (std::array<float, 4>{20.0f, 30.5f, 1.5f, 1.5f}));
  EXPECT_TRUE(a.no_save);
}

// A word that is no option, an option without its value and a value that does not parse end
// parsing (nothing after them is read) and the start, with status 2 and the usage line: taken
// as before (skipped, read as 0 or by its leading digits, dropped), each would start a run other
// than the one asked for and report it as a success.
TEST_F(CommandLine, WordsThatDoNotParseAreRefusedWithTheUsageLine) {
  // These rows land in usage_error, which reads "takes ..., not ..." and quotes the typed value.
  // Holds and pokes are hexadecimal, which decides the range rows: "5=256" asks for 0x256, or 598,
  // above ff, and "10000=1" asks for address 65536, above ffff. Option names must match exactly in
  // case and spelling, and the value must be a word of its own.
  const struct {
    std::vector<std::string> words;
    const char* reason;
  } kCases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"stray"}, "unknown option stray"},
      {{"--ANY-ROM"}, "unknown option --ANY-ROM"},  // case-sensitive
      {{"--rom=x"}, "unknown option --rom=x"},      // no "=" joining
      {{"-r"}, "unknown option -r"},
      {{"--any-rom", "1"}, "unknown option 1"},  // a flag takes no value
      {{"--scale", "abc"}, "--scale takes a whole number, not \"abc\""},
      {{"--scale", "3x"}, "--scale takes a whole number, not \"3x\""},
      {{"--frames", ""}, "--frames takes a whole number, not \"\""},
      {{"--shot-run", "12abc"}, "--shot-run takes a whole number, not \"12abc\""},
      {{"--shot-row", "-"}, "--shot-row takes a whole number, not \"-\""},
      {{"--live-warmup", "ten"}, "--live-warmup takes a whole number, not \"ten\""},
      {{"--shot-capture", "x"}, "--shot-capture takes a whole number, not \"x\""},
      {{"--shot-state-view", "x"}, "--shot-state-view takes a whole number, not \"x\""},
      {{"--shot-size", "big"}, "--shot-size takes WxH, not \"big\""},
      {{"--shot-map", "x,1,1"}, "--shot-map takes ID,X,Y, not \"x,1,1\""},
      {{"--shot-camera", "a"}, "--shot-camera takes A,B,C,D, not \"a\""},
      {{"--shot-hold", "12"}, "--shot-hold takes ADDR=VAL, not \"12\""},
      {{"--shot-hold", "12=zz"}, "--shot-hold takes ADDR=VAL, not \"12=zz\""},
      {{"--shot-hold", ""}, "--shot-hold takes ADDR=VAL, not \"\""},
      {{"--shot-step", "9"}, "--shot-step takes FRAME:N, not \"9\""},
      {{"--shot-step", "9:"}, "--shot-step takes FRAME:N, not \"9:\""},
      {{"--shot-poke", "c813=1"}, "--shot-poke takes ADDR=VAL@FRAME, not \"c813=1\""},
      {{"--shot-poke", "c813=1@"}, "--shot-poke takes ADDR=VAL@FRAME, not \"c813=1@\""},
      // An empty file name names nothing: taken, the option would read as not given.
      {{"--record", ""}, "--record takes a file name, not \"\""},
      {{"--inputs", ""}, "--inputs takes a file name, not \"\""},
      {{"--sram", ""}, "--sram takes a file name, not \"\""},
      {{"--mod", ""}, "--mod takes a file name, not \"\""},
      // A value no choice has, or a fixture value outside its range.
      {{"--renderer", "vulkan"}, "--renderer takes gpu or legacy, not \"vulkan\""},
      {{"--shot-display-hz", "0"}, "--shot-display-hz takes a whole number from 1 to 1000, not \"0\""},
      {{"--shot-benchmark", "1001"},
       "--shot-benchmark takes a whole number from 0 to 1000, not \"1001\""},
      {{"--shot-start-level", "3"}, "--shot-start-level takes a whole number from 0 to 2, not \"3\""},
      {{"--shot-gb-weight", "257"}, "--shot-gb-weight takes a whole number from 0 to 256, not \"257\""},
      {{"--shot-run", "-1"}, "--shot-run takes a whole number from 0 to 10000000, not \"-1\""},
      {{"--shot-hold", "5=256"},
       "--shot-hold takes ADDR=VAL with ADDR up to ffff and VAL up to ff, not \"5=256\""},
      {{"--shot-hold", "10000=1"},
       "--shot-hold takes ADDR=VAL with ADDR up to ffff and VAL up to ff, not \"10000=1\""},
      {{"--shot-poke", "10=100@3"},
       "--shot-poke takes ADDR=VAL@FRAME with ADDR up to ffff and VAL up to ff, not \"10=100@3\""},
  };
  // The whole refusal is compared, usage line included, so a change to the wording of a reason has
  // to be made in this table as well.
  for (const auto& c : kCases) {
    expect_stopped(c.words, &LaunchArgs::usage_error, c.reason, 2,
                   "tamrok: " + std::string(c.reason) + "\n" + usage_line());
  }
  // usage_line() is used on both sides of the comparison above, so its own beginning is checked
  // separately here.
  EXPECT_TRUE(usage_line().starts_with("usage: tamrok ")) << usage_line();
  // An option's value is never read as an option, however it looks.
  EXPECT_EQ(parse({"--rom", "--bogus"}).rom, "--bogus");
  // Looks at the error field too, since "--bogus" could be stored as the ROM and still be
  // reported.
  EXPECT_EQ(parse({"--rom", "--bogus"}).usage_error, "");
}

// Reads the options sequence from a file instead of the command line. The value ends at the line
// break, and the carriage return of a CRLF file is dropped with it, so "ddat..b\r\n" gives seven
// characters.
TEST_F(CommandLine, OptionsFileGivesItsFirstLine) {
  TempDir dir;
  test::write_bytes(dir / "seq.txt", "ddat..b\r\nsecond line\n");
  EXPECT_EQ(parse({"--shot-options-file", (dir / "seq.txt").string()}).shot_options_sequence,
            "ddat..b");
  // The file option replaces a sequence given earlier even when the file can't be read, so "uu"
  // doesn't survive. The result is an empty sequence, not a run with the old one.
  EXPECT_EQ(parse({"--shot-options-sequence", "uu", "--shot-options-file",
                   (dir / "missing.txt").string()})
                .shot_options_sequence,
            "");
  // Only a regular file of reasonable size is read: a device would never end.
  EXPECT_EQ(parse({"--shot-options-file", "/dev/zero"}).shot_options_sequence, "");
  // One byte more than 1 MiB, 1,048,577 in all, which is just enough to be turned away. The result
  // is an empty sequence and not a shortened one.
  test::write_bytes(dir / "huge.txt", std::string((1 << 20) + 1, 'd'));
  EXPECT_EQ(parse({"--shot-options-file", (dir / "huge.txt").string()}).shot_options_sequence, "");
}

// Every value form the options refuse: status 2 with "tamrok: ", a message naming the option and
// the usage line, as every bad option value, and nothing after the bad option is read.
TEST_F(CommandLine, OutOfRangeValuesAreRefused) {
  // These rows land in value_error, worded "requires ...". Most sit right at an edge: 4294967296
  // is one past 32 unsigned bits, and 18446744073709551616 is 2 to the 64th, which would wrap to 0
  // in a 64-bit count. "1e39" is finite as a double but too large for a float, so the camera
  // refuses it. A step at frame -5 is refused, unlike a capture at a negative view, which is
  // raised to 0.
  const struct {
    std::vector<std::string> words;
    const char* message;
  } kCases[] = {
      {{"--scale", "99999999999999999999999"}, "--scale requires a whole number from 1 to 73"},
      // Below 1 or past the window limit the window would be one nobody asked for.
      {{"--scale", "0"}, "--scale requires a whole number from 1 to 73"},
      {{"--scale", "-3"}, "--scale requires a whole number from 1 to 73"},
      {{"--scale", "74"}, "--scale requires a whole number from 1 to 73"},
      {{"--scale", "1000"}, "--scale requires a whole number from 1 to 73"},
      {{"--frames", "-1"}, "--frames requires a frame count from 0 to 4294967295"},
      {{"--frames", "4294967296"}, "--frames requires a frame count from 0 to 4294967295"},
      // Numbers read as atoi reads an int: one that does not fit has no meaning.
      {{"--shot-row", "2147483648"}, "--shot-row requires a whole number that fits 32 bits"},
      {{"--shot-row", "-2147483649"}, "--shot-row requires a whole number that fits 32 bits"},
      {{"--live-warmup", "2147483648"},
       "--live-warmup requires a frame count of at most 2147483647"},
      {{"--shot-effect-frame", "2147483648"},
       "--shot-effect-frame requires a frame number of at most 2147483647"},
      {{"--shot-capture", "18446744073709551616"},
       "--shot-capture requires a view number of at most 2147483647"},
      {{"--shot-render-reset", "2147483648:device"},
       "--shot-render-reset requires a view number of at most 2147483647"},
      {{"--shot-size", "100000x10"}, "--shot-size requires WxH with each side from 0 to 16384"},
      {{"--shot-size", "10x-1"}, "--shot-size requires WxH with each side from 0 to 16384"},
      {{"--shot-map", "0,1,1"},
       "--shot-map requires ID,X,Y with ID from 1 to 210, X from 0 to 50 and Y from 0 to 55"},
      {{"--shot-map", "1,51,1"},
       "--shot-map requires ID,X,Y with ID from 1 to 210, X from 0 to 50 and Y from 0 to 55"},
      {{"--shot-map", "1,2147483647,1"},
       "--shot-map requires ID,X,Y with ID from 1 to 210, X from 0 to 50 and Y from 0 to 55"},
      {{"--shot-camera", "16,inf"}, "--shot-camera requires four finite numbers A,B,C,D"},
      {{"--shot-camera", "1e39"}, "--shot-camera requires four finite numbers A,B,C,D"},
      {{"--shot-poke", "10=5@4294967296"},
       "--shot-poke requires ADDR=VAL@FRAME with FRAME from 0 to 4294967295"},
      {{"--shot-step", "-5:1"},
       "--shot-step requires FRAME:N with a movie frame of at least 0 and a whole step"},
      {{"--shot-step", "5:4294967296"},
       "--shot-step requires FRAME:N with a movie frame of at least 0 and a whole step"},
  };
  // The status and the usage line are the same as for usage_error; the difference is the field
  // that holds the reason.
  for (const auto& c : kCases) {
    expect_stopped(c.words, &LaunchArgs::value_error, c.message, 2,
                   "tamrok: " + std::string(c.message) + "\n" + usage_line());
  }
  // 1 counts as 2 when the window is sized; 73 is the largest window within the limit.
  for (const char* scale : {"1", "2", "73"}) {
    EXPECT_EQ(parse({"--scale", scale}).value_error, "") << "--scale " << scale;
  }
}

// Options whose feature is not built yet are refused by name instead of starting the game;
// the world view's fixture options are built.
TEST_F(CommandLine, OptionsNotBuiltYetAreRefused) {
  // The field is filled by hand, which keeps the refusal testable while no option in these tests
  // sets it. The status is 1 and the message has no usage line, unlike the parse errors.
  LaunchArgs refused;
  refused.unavailable = "--shot-example";
  const LaunchCheck check = check_unavailable(refused);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.message, "tamrok: --shot-example is not available yet\n");
  // One command line with many fixture options is enough here, because a single option without its
  // feature would make the check refuse.
  EXPECT_FALSE(check_unavailable(
      parse({"--rom", "x.wsc", "--shot-overlay", "p", "--shot-map", "1,2,3", "--shot-page", "none",
             "--shot-mode7-steps", "--shot-mode7-north", "--shot-mode7-no-walk",
             "--shot-mode7-entry", "--shot-mode7-flat", "--shot-native-npcs", "--shot-camera",
             "1,2,3,4", "--shot-effect-frame", "4"})));
  EXPECT_FALSE(
      check_unavailable(parse({"--rom", "x.wsc", "--scale", "3", "--mod", "p.tmr", "--frames", "2",
                               "--audio-review", "out", "--audio-review-song", "140",
                               "--renderer", "legacy", "--inputs", "m.csv", "--record", "r.csv"})));
  // Mods of every form: asset patch pack, folder, zip, and a pack name in capitals.
  const LaunchArgs mods = parse({"--mod", "p.tmr", "--mod", "my-mod", "--mod", "my-mod.zip",
                                 "--mod", "P.TMR"});
  // The names differ in extension and in letter case, so a refusal that went by the form of a
  // mod's name would show.
  EXPECT_FALSE(check_unavailable(mods)) << "mod folders and zips are built";
  EXPECT_EQ(mods.mods, (std::vector<std::string>{"p.tmr", "my-mod", "my-mod.zip", "P.TMR"}));
  EXPECT_FALSE(check_unavailable(parse({"--rom", "x.wsc", "--sram", "s.sav", "--no-save"})))
      << "the saves' options are built";
  // The screenshot and soak fixtures' options.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--shot-overlay", "p"},
                                             {"--shot-run", "3"},
                                             {"--shot-display-hz", "60"},
                                             {"--shot-soak", "s.csv"},
                                             {"--shot-capture", "1"},
                                             {"--shot-state", "d"},
                                             {"--shot-state-frames"},
                                             {"--shot-state-view", "4"},
                                             {"--shot-page", "Video"},
                                             {"--shot-row", "2"},
                                             {"--shot-keys", "da"},
                                             {"--shot-size", "448x288"},
                                             {"--shot-step", "5:-1"},
                                             {"--shot-hold", "C000=1"},
                                             {"--shot-poke", "C001=2@3"},
                                             {"--shot-start-level", "1"},
                                             {"--shot-timing-only"},
                                             {"--shot-options-sequence", "t."},
                                             {"--shot-options-file", "o.txt"},
                                             {"--shot-ff-review"},
                                             {"--shot-render-reset", "1:device"},
                                             {"--shot-map", "1,2,3"},
                                             {"--shot-map-batch", "b.txt"},
                                             {"--shot-field-party"},
                                             {"--shot-field-npcs"},
                                             {"--shot-field-walk"},
                                             {"--shot-fidelity-steps"}}) {
    EXPECT_FALSE(check_unavailable(parse(words))) << joined(words) << "is built";
  }
}

// --help reads in an 80-column terminal: the player's options first, then those that record,
// replay and measure a run, then the screenshot fixtures under their own heading; each option
// once, under its group's heading.
TEST_F(CommandLine, HelpGroupsEveryOptionAndFitsEightyColumns) {
  // The headings are searched with their line breaks, so the same words inside a description don't
  // count as a heading. Their positions then serve as the borders of the groups.
  const std::string help = help_text();
  const std::string headings[] = {"\nPlaying:\n", "\nRecording, replaying and measuring a run:\n",
                                  "\nScreenshot fixtures (docs/FIXTURES.md):\n"};
  std::size_t heading_at[3];
  for (int g = 0; g < 3; ++g) {
    heading_at[g] = help.find(headings[g]);
    ASSERT_NE(heading_at[g], std::string::npos) << headings[g] << " missing in\n" << help;
    if (g > 0) EXPECT_LT(heading_at[g - 1], heading_at[g]) << headings[g] << " out of order";
  }
  // The rows start with three blanks, the third being the column that holds "*" for an option not
  // available. A row marked that way wouldn't be found here. The trailing blank or line break
  // keeps a short name from matching the start of a longer one.
  const struct {
    const char* row;
    int group;
  } kRows[] = {
      {"   --rom PATH ", 0},
      {"   --mod PATH ", 0},
      {"   --scale N ", 0},
      {"   --renderer NAME ", 0},
      {"   --help, -h ", 0},
      {"   --version ", 0},
      {"   --inputs PATH ", 1},
      {"   --record PATH ", 1},
      {"   --frames N ", 1},
      {"   --audio-review-song N ", 1},
      {"   --frame-timing-log PATH ", 1},
      {"   --shot-poke ADDR=VAL@FRAME ", 2},
      // A store is a folder of slot files, as docs/FIXTURES.md and docs/SAVES.md name it.
      {"   --shot-store FOLDER ", 2},
      {"   --shot-options-sequence TEXT\n", 2},
      {"   --shot-keys TEXT ", 2},
      {"   --shot-ff-review ", 2},
  };
  for (const auto& r : kRows) {
    const std::size_t at = help.find(r.row);
    ASSERT_NE(at, std::string::npos) << r.row << " missing in\n" << help;
    EXPECT_EQ(help.find(r.row, at + 1), std::string::npos) << r.row << " listed twice";
    // A group runs up to the next heading, and the last group runs to the end of the text.
    const std::size_t end = r.group < 2 ? heading_at[r.group + 1] : help.size();
    EXPECT_TRUE(at > heading_at[r.group] && at < end)
        << r.row << " is not under " << headings[r.group] << help;
  }
  std::size_t rows = 0;
  // Walks the text line by line; `end` is found in the loop condition, so text after the last line
  // break isn't visited.
  for (std::size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = help.substr(at, end - at);
    EXPECT_LE(line.size(), 80u) << "wider than 80 columns: " << line;
    // Counts the lines that begin an option: two blanks, the mark column, then "--" at column 3.
    // The size test keeps the comparison inside the line, and the bool adds 0 or 1.
    rows += line.starts_with("  ") && line.size() > 4 && line.compare(3, 2, "--") == 0;
  }
  // The total is 76 rows. Adding or removing an option means changing the 74 here and in
  // HelpMarksExactlyTheOptionsThatRefuse.
  EXPECT_EQ(rows, 74u + 2u) << "one row for each of the 74 options, --help and --version\n" << help;
  // Rows in the fixture group must not repeat that they are fixtures, since their heading already
  // does.
  EXPECT_EQ(help.find("fixture:"), std::string::npos) << "the heading says it once\n" << help;
}

// Each row of --help, given on a command line of its own with a value after it (an option that
// takes none refuses the value as an unknown word, after taking the option): a row marked "*" is
// refused by its name,
// an unmarked one never. The audio review's sub-options are refused with the review itself,
// which they need.
TEST_F(CommandLine, HelpMarksExactlyTheOptionsThatRefuse) {
  // The help text serves as the list of options, so an option added to it is tested here without
  // another table. The mark in the row is compared with what check_unavailable really does.
  const std::string help = help_text();
  std::size_t rows = 0;
  std::size_t marked = 0;
  for (std::size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string row = help.substr(at, end - at);
    // Skips headings, blank lines and continuation lines; the size test comes before compare so
    // that a short line is not read past its end.
    if (!row.starts_with("  ") || row.size() < 5 || row.compare(3, 2, "--") != 0) continue;
    ++rows;
    const bool star = row[2] == '*';
    marked += star;
    // The name starts at column 3 and stops at the first blank or comma. For "   --rom PATH" the
    // blank is at 8, so five characters, "--rom", are taken; "--help, -h" gives "--help".
    std::string name = row.substr(3, row.find_first_of(" ,", 3) - 3);
    std::vector<std::string> words = {name, "1"};
    if (name.starts_with("--audio-review-")) {
      // A sub-option is given with its parent in front. If the review were not available, the
      // refusal would name --audio-review, so the expected name changes with it.
      words.insert(words.begin(), {"--audio-review", "out"});
      name = "--audio-review";
    }
    // Parse errors are ignored on purpose: the "1" after a flag is an unknown word, but it comes
    // after the option has been taken and doesn't touch this check.
    const LaunchCheck check = check_unavailable(parse(words));
    if (star) {
      EXPECT_EQ(check.status, 1) << row;
      EXPECT_EQ(check.message, "tamrok: " + name + " is not available yet\n") << row;
    } else {
      EXPECT_FALSE(check) << row << " is not marked but refuses: " << check.message;
    }
  }
  EXPECT_EQ(rows, 74u + 2u) << "every option and --help and --version walked\n" << help;
  // Both sides are booleans, so this holds when the legend and the marks are both present or both
  // absent. Removing the last mark means removing the legend too.
  EXPECT_EQ(help.find("Options marked *") != std::string::npos, marked > 0)
      << "the mark is explained exactly while an option carries it\n"
      << help;
}

TEST_F(CommandLine, HelpAndVersionAnswerOnlyWhereAnOptionStands) {
  // Passes the raw words on without parsing them first, because answered_at_once works from argc
  // and argv and not from a LaunchArgs.
  const auto at_once = [](std::vector<std::string> words) {
    std::vector<const char*> argv = {"tamrok"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    return answered_at_once(static_cast<int>(argv.size()), argv.data());
  };
  // To tell an option from a value, the scan has to know which options consume the next word. In
  // {"--rom", "x", "--help"} the help request stands where an option may stand, while in {"--rom",
  // "--help"} it is the file name. The audio review's sub-options count as taking a value as well.
  EXPECT_EQ(at_once({"-h"}), AtOnce::help);
  EXPECT_EQ(at_once({"--rom", "x", "--help"}), AtOnce::help);
  EXPECT_EQ(at_once({"--any-rom", "--version"}), AtOnce::version);
  EXPECT_EQ(at_once({"--rom", "--help"}), AtOnce::none) << "a ROM file named --help";
  EXPECT_EQ(at_once({"--config", "--version"}), AtOnce::none);
  EXPECT_EQ(at_once({"--audio-review-song", "-h"}), AtOnce::none);
  // A missing value isn't answered here; the parser reports it later as a usage error.
  EXPECT_EQ(at_once({"--rom"}), AtOnce::none);
  // The parser must agree with the scan about the same words, or a request could be treated as a
  // file name by one and as help by the other.
  EXPECT_EQ(parse({"--rom", "--help"}).rom, "--help");
}

// A bad kind has an error field of its own, render_reset_error, but ends with the same status and
// usage line as the other bad values. A view number that is too large goes to value_error instead.
TEST_F(CommandLine, BadRenderResetKindStopsWithStatusTwo) {
  // In turn: no separator, an empty kind, a kind in the wrong case, and a valid kind with
  // something after it. The last one shows that the kind is compared whole and not by its
  // beginning.
  for (const char* value : {"12", "12:", "12:Device", "12:device:x"}) {
    const LaunchArgs a = parse({"--shot-render-reset", value, "--no-save"});
    EXPECT_EQ(a.render_reset_error, "--shot-render-reset requires VIEW:targets|device|lost")
        << value;
    EXPECT_FALSE(a.no_save) << value;
    // The refused entry must not be left half filled in the list.
    EXPECT_TRUE(a.render_resets.empty()) << value;
    const LaunchCheck check = check_parse_errors(a);
    EXPECT_EQ(check.status, 2);
    EXPECT_EQ(check.message,
              "tamrok: --shot-render-reset requires VIEW:targets|device|lost\n" + usage_line());
  }
}

TEST_F(CommandLine, AudioReviewSubOptions) {
  // A row is passed straight to audio_review_option, which returns the refusal as text. The frame
  // limit leaves room for eight frames more in a 32-bit size: 3376546 frames of 1272 bytes plus 36
  // header bytes make 4294966548, and one more frame would make 4294967820, past 4294967295. A
  // duration of 0.006 s is less than half of a 13.25 ms frame, so it comes to no frame and is
  // refused.
  const struct {
    const char* option;
    const char* value;
    const char* message;  // "" when accepted
  } kCases[] = {
      {"--audio-review-song", "0", ""},
      {"--audio-review-song", "255", ""},
      {"--audio-review-song", "256", "--audio-review-song requires a WSC request id from 0 to 255"},
      {"--audio-review-song", "+5", "--audio-review-song requires a WSC request id from 0 to 255"},
      {"--audio-review-song", "12x", "--audio-review-song requires a WSC request id from 0 to 255"},
      {"--audio-review-frames", "3376538", ""},
      {"--audio-review-frames", "0",
       "--audio-review-frames requires a positive frame count that fits a WAV file"},
      {"--audio-review-frames", "3376539",
       "--audio-review-frames requires a positive frame count that fits a WAV file"},
      {"--audio-review-frames", "99999999999999999999999",
       "--audio-review-frames requires a positive frame count that fits a WAV file"},
      {"--audio-review-seconds", "20", ""},
      {"--audio-review-seconds", "0.006",
       "--audio-review-seconds requires a positive duration that fits a WAV file"},
      {"--audio-review-seconds", "20s",
       "--audio-review-seconds requires a positive duration that fits a WAV file"},
      {"--audio-review-seconds", "nan",
       "--audio-review-seconds requires a positive duration that fits a WAV file"},
      {"--audio-review-seconds", "1e300",
       "--audio-review-seconds requires a positive duration that fits a WAV file"},
      {"--audio-review-start", "enhanced", ""},
      {"--audio-review-start", "WSC", "--audio-review-start requires gb, wsc or enhanced"},
      {"--audio-review-step", "100:+1", ""},
      {"--audio-review-step", "0:-1", ""},
      {"--audio-review-step", "100:+2",
       "--audio-review-step requires FRAME:+1 or FRAME:-1 (repeat for more steps)"},
      {"--audio-review-step", "-1:+1",
       "--audio-review-step requires FRAME:+1 or FRAME:-1 (repeat for more steps)"},
      {"--audio-review-step", "100:1",
       "--audio-review-step requires FRAME:+1 or FRAME:-1 (repeat for more steps)"},
      {"--audio-review-output", "take1.wav", ""},
      {"--audio-review-output", "sub/take1.wav",
       "--audio-review-output requires a .wav file name inside the review directory"},
      {"--audio-review-output", "..\\take1.wav",
       "--audio-review-output requires a .wav file name inside the review directory"},
      {"--audio-review-output", "take1.WAV",
       "--audio-review-output requires a .wav file name inside the review directory"},
      {"--audio-review-volume", "3", "unknown audio review option: --audio-review-volume"},
  };
  for (const auto& c : kCases) {
    // New options for each row, so a value accepted in one row can't affect the next.
    AudioReviewOptions options;
    EXPECT_EQ(audio_review_option(options, c.option, c.value), c.message)
        << c.option << " " << c.value;
  }

  // The same options again, now through the full parser, to show that the values arrive in the
  // audio_review record. The repeated step option keeps both steps in order.
  const LaunchArgs a =
      parse({"--audio-review", "out", "--audio-review-seconds", "20", "--audio-review-song", "7",
             "--audio-review-start", "gb", "--audio-review-step", "10:+1", "--audio-review-step",
             "20:-1", "--audio-review-output", "x.wav"});
  ASSERT_TRUE(a.audio_review.has_value());
  EXPECT_EQ(a.audio_review->frames, 1509);  // 20 s / 13.25 ms = 1,509.43
  EXPECT_EQ(a.audio_review->song, 7);
  // The start level is stored as a number: "gb" is 0, and the default, checked below, is 1.
  EXPECT_EQ(a.audio_review->start, 0);
  EXPECT_EQ(a.audio_review->steps, (std::vector<std::pair<int, int>>{{10, 1}, {20, -1}}));
  EXPECT_EQ(a.audio_review->output, "x.wav");
  EXPECT_FALSE(check_parse_errors(a));

  // The first sub-option creates the record with its defaults.
  const LaunchArgs d = parse({"--audio-review", "out", "--audio-review-output", "y.wav"});
  // An assertion and not an expectation, because the lines below read through the optional.
  ASSERT_TRUE(d.audio_review.has_value());
  EXPECT_EQ(d.audio_review->song, 138);
  // 1510 frames of 13.25 ms last 20.0075 s, one frame more than the 1509 that
  // "--audio-review-seconds 20" gives.
  EXPECT_EQ(d.audio_review->frames, 1510);
  EXPECT_EQ(d.audio_review->start, 1);
}

// Errors of the audio review end with status 1 and no usage line, unlike the other parse errors
// with their status 2. A missing value is worded "requires a value" here, where other options say
// "needs a value".
TEST_F(CommandLine, AudioReviewErrorsExitWithStatusOne) {
  // The third row shows that a word is sent to the review's own options by its prefix, even when
  // nothing follows the prefix. In the last row the sub-option itself is valid, and the refusal
  // comes from the absent --audio-review.
  const struct {
    std::vector<std::string> words;
    const char* message;
  } kCases[] = {
      {{"--audio-review-song", "300", "--no-save"},
       "tamrok: --audio-review-song requires a WSC request id from 0 to 255\n"},
      {{"--no-save", "--audio-review-song"}, "tamrok: --audio-review-song requires a value\n"},
      {{"--audio-review-", "1"}, "tamrok: unknown audio review option: --audio-review-\n"},
      {{"--audio-review-frames", "100"},
       "tamrok: --audio-review-* options require --audio-review DIR\n"},
  };
  for (const auto& c : kCases) {
    const LaunchArgs a = parse(c.words);
    const LaunchCheck check = check_parse_errors(a);
    EXPECT_EQ(check.status, 1) << joined(c.words);
    EXPECT_EQ(check.message, c.message) << joined(c.words);
  }
  // The bad value stops parsing here as well, so the word after it isn't read.
  EXPECT_FALSE(parse({"--audio-review-song", "300", "--no-save"}).no_save);
}

// Two questions are kept apart: whether a run is automated, and whether it starts without the ROM
// screen. Replaying inputs is automated but still doesn't skip that screen.
TEST_F(CommandLine, AutomatedRuns) {
  EXPECT_FALSE(automated_run(parse({"--rom", "x"})));
  EXPECT_FALSE(skips_rom_screen(parse({"--rom", "x"})));
  // "--frames 0" counts because the option was given, whatever its number; a test for a nonzero
  // count would miss it.
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"--shot-overlay", "p"}, {"--audio-review", "d"}, {"--frames", "0"}}) {
    EXPECT_TRUE(automated_run(parse(words))) << joined(words);
    EXPECT_TRUE(skips_rom_screen(parse(words))) << joined(words);
  }
  EXPECT_TRUE(automated_run(parse({"--inputs", "m.tmv"})));
  EXPECT_FALSE(skips_rom_screen(parse({"--inputs", "m.tmv"})));
}

// The second argument stands for the TAMROK_SCENE_AUDIT requirement named in the message, passed
// in so that the test doesn't have to change the environment.
TEST_F(CommandLine, AuditOnlyNeedsItsCompanions) {
  const std::vector<std::string> good = {"--shot-audit-only",  "--shot-run",  "10",
                                         "--shot-timing-only", "--shot-page", "none"};
  EXPECT_FALSE(check_audit_only(parse(good), true));
  // Without --shot-audit-only the check has nothing to say, even when the requirement is not met.
  EXPECT_FALSE(check_audit_only(parse({}), false));
  const char* message =
      "tamrok: --shot-audit-only requires TAMROK_SCENE_AUDIT, --shot-run, --shot-timing-only and "
      "--shot-page none, without other shot fixtures\n";
  EXPECT_EQ(check_audit_only(parse(good), false).message, message);
  // Each extra is added behind a command line that passes. The last one works by overriding: a
  // second --shot-page replaces "none" with "video", so the required value is gone.
  for (const auto& extra : std::vector<std::vector<std::string>>{{"--shot-soak", "s.csv"},
                                                                 {"--shot-map", "1,0,0"},
                                                                 {"--shot-display-hz", "60"},
                                                                 {"--shot-benchmark", "1"},
                                                                 {"--shot-state", "s"},
                                                                 {"--shot-page", "video"}}) {
    std::vector<std::string> words = good;
    words.insert(words.end(), extra.begin(), extra.end());
    const LaunchCheck check = check_audit_only(parse(words), true);
    EXPECT_EQ(check.status, 1) << joined(extra);
    EXPECT_EQ(check.message, message);
  }
}

TEST_F(CommandLine, FixtureCombinations) {
  // A run of 3 has the views 0, 1 and 2, so view 3 is past the end, and without --shot-run the
  // last view is 0. --live-picture-log can stand in for --shot-overlay with --shot-store, but not
  // with --shot-badges. The two step fixtures exclude each other: giving both is refused although
  // their companions are there. With several captures, the message names the one past the end.
  const struct {
    std::vector<std::string> words;
    const char* message;  // "" when consistent
  } kCases[] = {
      {{"--shot-overlay", "p", "--shot-run", "3", "--shot-display-hz", "60", "--shot-ff-review"},
       ""},
      {{"--shot-ff-review", "--shot-overlay", "p", "--shot-run", "3"},
       "tamrok: --shot-ff-review needs --shot-overlay, --shot-run and --shot-display-hz\n"},
      {{"--shot-fidelity-steps", "--shot-overlay", "p", "--shot-map", "1,2,3"},
       "tamrok: --shot-fidelity-steps/--shot-mode7-steps requires --shot-overlay PREFIX "
       "--shot-map ID,X,Y --shot-page none\n"},
      {{"--shot-fidelity-steps", "--shot-mode7-steps", "--shot-overlay", "p", "--shot-map", "1,2,3",
        "--shot-page", "none"},
       "tamrok: --shot-fidelity-steps/--shot-mode7-steps requires --shot-overlay PREFIX "
       "--shot-map ID,X,Y --shot-page none\n"},
      {{"--shot-map-batch", "b.txt", "--shot-keys", "ud"},
       "tamrok: --shot-map-batch cannot combine with individual shot/state/input fixtures\n"},
      {{"--shot-map-batch", "b.txt", "--frames", "3"},
       "tamrok: --shot-map-batch cannot combine with individual shot/state/input fixtures\n"},
      {{"--renderer", "legacy"}, ""},
      {{"--shot-gb-weight", "10"},
       "tamrok: --shot-gb-weight/--shot-store/--shot-poke/--shot-write-saves require "
       "--shot-overlay\n"},
      {{"--shot-poke", "10=1@2"},
       "tamrok: --shot-gb-weight/--shot-store/--shot-poke/--shot-write-saves require "
       "--shot-overlay\n"},
      {{"--shot-write-saves"},
       "tamrok: --shot-gb-weight/--shot-store/--shot-poke/--shot-write-saves require "
       "--shot-overlay\n"},
      {{"--shot-store", "s.toml", "--live-picture-log", "l.csv"}, ""},
      // A field preview is a view of a fixture run, and its options need one.
      {{"--shot-map", "1,2,3"}, "tamrok: --shot-map requires --shot-overlay\n"},
      {{"--shot-overlay", "p", "--shot-map", "1,2,3", "--shot-field-party"}, ""},
      {{"--shot-overlay", "p", "--shot-field-party"},
       "tamrok: --shot-field-party/--shot-field-npcs require --shot-map or --shot-map-batch\n"},
      {{"--shot-overlay", "p", "--shot-field-npcs"},
       "tamrok: --shot-field-party/--shot-field-npcs require --shot-map or --shot-map-batch\n"},
      {{"--shot-badges", "--live-picture-log", "l.csv"},
       "tamrok: --shot-native-ui/--shot-badges/--shot-mask require --shot-overlay\n"},
      {{"--shot-mask", "m.png"},
       "tamrok: --shot-native-ui/--shot-badges/--shot-mask require --shot-overlay\n"},
      {{"--shot-native-ui", "--shot-badges", "--shot-overlay", "p"}, ""},
      // Only a soak run starts at a chosen level.
      {{"--shot-overlay", "p", "--shot-start-level", "1"},
       "tamrok: --shot-start-level requires --shot-soak\n"},
      {{"--shot-overlay", "p", "--shot-start-level", "1", "--shot-soak", "s.csv"}, ""},
      // The sound of a fixture run is its game steps': none without a run, none in a preview.
      {{"--shot-audio", "a.wav"},
       "tamrok: --shot-audio requires --shot-overlay with game steps (not a field preview)\n"},
      {{"--shot-audio", "a.wav", "--shot-overlay", "p", "--shot-map", "1,2,3"},
       "tamrok: --shot-audio requires --shot-overlay with game steps (not a field preview)\n"},
      {{"--shot-audio", "a.wav", "--inputs", "m.movie", "--shot-overlay", "p", "--shot-run", "3"},
       ""},
      // A state view picks among the per-view dumps of a shot run, and views are the run's own.
      {{"--shot-overlay", "p", "--shot-run", "3", "--shot-state", "d", "--shot-state-frames",
        "--shot-state-view", "2"},
       ""},
      {{"--shot-overlay", "p", "--shot-run", "3", "--shot-state", "d", "--shot-state-view", "2"},
       "tamrok: --shot-state-view requires --shot-state-frames and --shot-overlay\n"},
      {{"--shot-run", "3", "--shot-state", "d", "--shot-state-frames", "--shot-state-view", "2"},
       "tamrok: --shot-state-view requires --shot-state-frames and --shot-overlay\n"},
      {{"--shot-overlay", "p", "--shot-run", "3", "--shot-state-frames"},
       "tamrok: --shot-state-frames requires --shot-state\n"},
      {{"--shot-overlay", "p", "--shot-run", "3", "--shot-state", "d", "--shot-state-frames",
        "--shot-state-view", "3"},
       "tamrok: --shot-state-view 3 is past the run's last view, 2\n"},
      {{"--shot-overlay", "p", "--shot-run", "3", "--shot-capture", "2"}, ""},
      {{"--shot-overlay", "p", "--shot-run", "3", "--shot-capture", "1", "--shot-capture", "7"},
       "tamrok: --shot-capture 7 is past the run's last view, 2\n"},
      {{"--shot-overlay", "p", "--shot-capture", "1"},
       "tamrok: --shot-capture 1 is past the run's last view, 0\n"},
  };
  for (const auto& c : kCases) {
    // Not const, because check_fixture_args takes the arguments to change them: it also fills in
    // map_shots, as the next tests show.
    LaunchArgs a = parse(c.words);
    const LaunchCheck check = check_fixture_args(a);
    EXPECT_EQ(check.message, c.message) << joined(c.words);
    // An empty expected message has a null first character, which selects status 0.
    EXPECT_EQ(check.status, *c.message ? 1 : 0) << joined(c.words);
  }
}

// Step fixtures turn one map position into a series of pictures. The check does the expansion, so
// map_shots is read only after it has passed.
TEST_F(CommandLine, StepFixturesExpandIntoShots) {
  LaunchArgs a = parse({"--shot-mode7-steps", "--shot-overlay", "out/m7", "--shot-map", "88,10,20",
                        "--shot-page", "none"});
  ASSERT_FALSE(check_fixture_args(a));
  ASSERT_EQ(a.map_shots.size(), 181u);
  // A file name is the overlay prefix, an underscore, three digits and .png. Numbering starts at
  // 000, so 181 shots end at 180.
  EXPECT_EQ(a.map_shots[0].output, "out/m7_000.png");
  EXPECT_EQ(a.map_shots[180].output, "out/m7_180.png");
  // The last shot has the same map and position as the command line, so the position doesn't
  // advance along the series.
  EXPECT_EQ(a.map_shots[180].map, 88);
  EXPECT_EQ(a.map_shots[180].x, 10);
  EXPECT_EQ(a.map_shots[180].y, 20);

  LaunchArgs walk = parse(
      {"--shot-field-walk", "--shot-overlay", "w", "--shot-map", "1,0,0", "--shot-page", "none"});
  ASSERT_FALSE(check_fixture_args(walk));
  // The walk has its own length: 49 shots, numbered 000 to 048.
  ASSERT_EQ(walk.map_shots.size(), 49u);
  EXPECT_EQ(walk.map_shots[48].output, "w_048.png");
}

// A batch file lists one shot to a line as map,x,y,output. Comment lines, blank lines and CRLF
// line ends are accepted, as the first file shows.
TEST_F(CommandLine, MapBatchFile) {
  TempDir dir;
  // An endless device must be refused and not read; it gets the same message as an empty file.
  LaunchArgs device = parse({"--shot-map-batch", "/dev/zero"});
  EXPECT_EQ(check_fixture_args(device).message,
            "tamrok: empty/unreadable --shot-map-batch /dev/zero\n");
  const std::string batch = (dir / "batch.txt").string();
  test::write_bytes(dir / "batch.txt",
                    "# map,x,y,output\r\n\n74,10,12,shots/a.png\r\n1,0,55,b.png\n");
  LaunchArgs a = parse({"--shot-map-batch", batch});
  ASSERT_FALSE(check_fixture_args(a));
  ASSERT_EQ(a.map_shots.size(), 2u);
  EXPECT_EQ(a.map_shots[0].map, 74);
  EXPECT_EQ(a.map_shots[0].x, 10);
  EXPECT_EQ(a.map_shots[0].y, 12);
  // A relative output path is taken from the batch file's own folder, not from the working
  // directory.
  EXPECT_EQ(a.map_shots[0].output, (dir / "shots/a.png").string());
  EXPECT_EQ(a.map_shots[1].output, (dir / "b.png").string());
  // The check fills these two fields itself, though the words gave neither: the first output
  // becomes the overlay and the page becomes "none".
  EXPECT_EQ(a.shot_overlay, a.map_shots[0].output);
  EXPECT_EQ(a.shot_page, "none");

  // Row numbers count the lines of the file from 1, comments included, so the bad row after "#" is
  // row 2. Map 211 and x 51 are each one past the limits of --shot-map. A bad row refuses the
  // whole batch, even after a good one.
  const struct {
    const char* text;
    std::string message;
  } kBad[] = {
      {"# only a comment\n", "tamrok: empty/unreadable --shot-map-batch " + batch + "\n"},
      {"74,10,12,a.png\n211,0,0,b.png\n",
       "tamrok: invalid map,x,y,output row 2 in " + batch + "\n"},
      {"#\n74,10,12,\n", "tamrok: invalid map,x,y,output row 2 in " + batch + "\n"},
      {"74,10,a.png\n", "tamrok: invalid map,x,y,output row 1 in " + batch + "\n"},
      {"74,51,0,a.png\n", "tamrok: invalid map,x,y,output row 1 in " + batch + "\n"},
  };
  for (const auto& c : kBad) {
    // Overwrites the same path, so `batch` can be used in the expected messages, which were built
    // before the loop.
    test::write_bytes(dir / "batch.txt", c.text);
    LaunchArgs b = parse({"--shot-map-batch", batch});
    const LaunchCheck check = check_fixture_args(b);
    EXPECT_EQ(check.status, 1) << c.text;
    EXPECT_EQ(check.message, c.message) << c.text;
  }
  LaunchArgs missing = parse({"--shot-map-batch", (dir / "none.txt").string()});
  EXPECT_EQ(check_fixture_args(missing).message,
            "tamrok: empty/unreadable --shot-map-batch " + (dir / "none.txt").string() + "\n");
}

// Of the four words involved, three must be present and --shot-overlay must be absent. Without
// --live-picture-log the check passes whatever else is missing.
TEST_F(CommandLine, LivePictureLogNeedsFramesAndDisplayRate) {
  // Unlike the other refusals, this text doesn't carry the "tamrok: " prefix, and its status is 2
  // without a usage line.
  const char* message =
      "--live-picture-log requires --frames and --shot-display-hz, without --shot-overlay\n";
  EXPECT_FALSE(check_live_picture_log(
      parse({"--live-picture-log", "l.csv", "--frames", "100", "--shot-display-hz", "60"})));
  EXPECT_FALSE(check_live_picture_log(parse({})));
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"--live-picture-log", "l.csv", "--shot-display-hz", "60"},
           {"--live-picture-log", "l.csv", "--frames", "100"},
           {"--live-picture-log", "l.csv", "--frames", "100", "--shot-display-hz", "60",
            "--shot-overlay", "p"}}) {
    const LaunchCheck check = check_live_picture_log(parse(words));
    EXPECT_EQ(check.status, 2) << joined(words);
    EXPECT_EQ(check.message, message) << joined(words);
  }
}

}  // namespace
// A --native name the registry does not hold would install nothing and run the interpreter
// alone; it is refused with status 2, the names nearest to it and the usage line.
// What was typed is quoted in the refusal: an escape sequence, a bell, a carriage return or a
// line feed in it reaches the terminal as escapes (one line, no forged "tamrok:" line), and a
// value of 100,000 bytes is quoted by its first bytes.
TEST_F(CommandLine, TypedWordsInRefusalsAreEscapedAndShort) {
  const std::string big(100'000, '7');
  // The limit counts typed bytes before escaping. "x" and 100,000 sevens are 100,001 bytes, of
  // which the x and the limit less one sevens are shown. With "--" in front, two bytes are used
  // up, so two sevens fewer follow. A line feed is written as \n, while the bell and the carriage
  // return become \x07 and \x0d.
  const struct {
    std::vector<std::string> words;
    std::string line;  // the refusal's first line
  } kCases[] = {
      {{"--bo\x1b[2Jgus\a"}, "tamrok: unknown option --bo\\x1b[2Jgus\\x07\n"},
      {{"--x\ntamrok: forged\r"}, "tamrok: unknown option --x\\ntamrok: forged\\x0d\n"},
      {{"--scale", "3\n\x1b[31m"}, "tamrok: --scale takes a whole number, not \"3\\n\\x1b[31m\"\n"},
      {{"--scale", "x" + big},
       "tamrok: --scale takes a whole number, not \"x" + std::string(kQuotedValueLimit - 1, '7') +
           "... (100001 bytes)\"\n"},
      {{"--" + big},
       "tamrok: unknown option --" + std::string(kQuotedValueLimit - 2, '7') +
           "... (100002 bytes)\n"},
  };
  for (const auto& c : kCases) {
    const LaunchCheck check = check_parse_errors(parse(c.words));
    EXPECT_EQ(check.status, 2);
    // The words are cut to 80 characters so that a failure doesn't print 100,000 bytes.
    EXPECT_EQ(check.message, c.line + usage_line()) << joined(c.words).substr(0, 80);
  }
  // The five bytes before the sevens are x, escape, ], 0 and ;. The escape counts as one byte
  // although it is shown as four characters. With an empty table there are no names to suggest, so
  // that part of the message is left out.
  const LaunchCheck native = check_native_name(parse({"--native", "x\x1b]0;" + big}), {});
  EXPECT_EQ(native.message, "tamrok: --native x\\x1b]0;" + std::string(kQuotedValueLimit - 5, '7') +
                                "... (100005 bytes) names no translated routine\n" + usage_line());
}

TEST_F(CommandLine, NativeNamesNoRoutineIsRefusedWithTheNearestNames) {
  // A small table of its own keeps the expected suggestions independent of the game's registry,
  // which may gain names.
  const game::Routine kTable[] = {
      {"draw_window", 0x340100, 0, nullptr, 0, 1, 0, 0, 0},
      {"random_byte", 0x3401BD, 0, nullptr, 0, 1, 0, 0, 0},
      {"random_word", 0x3401D0, 0, nullptr, 0, 1, 0, 0, 0},
      {"play_song", 0x340200, 0, nullptr, 0, 1, 0, 0, 0},
  };
  // "all" and "none" pass although no routine has such a name. Names are case-sensitive, so
  // "Random_Byte" is refused, yet random_byte is still suggested first. Three of the four names
  // are listed, the nearest one in front.
  const struct {
    const char* native;
    int status;
    const char* nearest;
  } kCases[] = {
      {"all", 0, ""},
      {"none", 0, ""},
      {"random_byte", 0, ""},
      {"random_byt", 2, "random_byte, random_word, draw_window"},
      {"draw_windows", 2, "draw_window, random_word, play_song"},
      {"Random_Byte", 2, "random_byte, random_word, play_song"},
  };
  for (const auto& c : kCases) {
    const LaunchCheck check = check_native_name(parse({"--native", c.native}), kTable);
    EXPECT_EQ(check.status, c.status) << c.native;
    // An accepted name has no message to compare.
    if (c.status == 0) continue;
    EXPECT_EQ(check.message, "tamrok: --native " + std::string(c.native) +
                                 " names no translated routine; nearest: " + c.nearest + "\n" +
                                 usage_line());
  }
  // The game's own registry: its names pass, a misspelling is refused pointing at the name.
  EXPECT_FALSE(check_native_name(parse({"--native", "random_byte"})));
  const LaunchCheck misspelt = check_native_name(parse({"--native", "random_bite"}));
  EXPECT_EQ(misspelt.status, 2);
  // Looks for the first suggestion alone, because the names after it depend on what else the
  // registry holds.
  EXPECT_NE(misspelt.message.find("nearest: random_byte"), std::string::npos) << misspelt.message;
}

}  // namespace tamrok::app
