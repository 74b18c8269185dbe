#include "startup/config/commandline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "logcapture.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/containers/hashstring.h"

namespace {

using Vesk::ClientOptions;
using Vesk::CommandLine;
using Vesk::CommandLineSettings;

struct FirstPass {
    CommandLineSettings settings;
    ClientOptions options;
    std::string configName;

    explicit FirstPass(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/opt/vesk/vesk");
        CommandLine::ParseFirstPass(arguments, settings, options, configName);
    }
};

TEST(CommandLine, OptionsMatchWithoutCaseOnlyWithTheirWholeName) {
    struct Case {
        const char* argument;
        bool skipped;
    } cases[] = {{"-SKIPINTRO", true}, {"/skipintro", true}, {"--skipintro", false}, {"-skipintros", false},
                 {"skipintro", false}};
    for (const Case& c : cases)
        EXPECT_EQ(FirstPass({c.argument}).options.skipIntro, c.skipped) << c.argument;
}

TEST(CommandLine, ValueOptionsTakeTheNextArgumentWhateverItIs) {
    FirstPass pass({"-soundsystem", "-skipintro", "-config", "-windowed", "-module", "ep1", "-load", "save_001",
                    "-mpar", "x", "-language", "49", "-voicelanguage", "abc", "-personalfolderid", "3",
                    "-capturepath", "shots", "-startmenubackground", "bg", "-logfile"});
    EXPECT_FALSE(pass.options.skipIntro);
    EXPECT_EQ(pass.configName, "-windowed");
    EXPECT_EQ(pass.settings.moduleName, "ep1");
    EXPECT_EQ(pass.settings.replacedModuleName, "startmenu");
    EXPECT_EQ(pass.settings.moduleOptions.at("load"), "save_001");
    EXPECT_EQ(pass.settings.moduleOptions.at("mpar"), "x");
    EXPECT_EQ(pass.settings.language, 49);
    EXPECT_EQ(pass.settings.voiceLanguage, 0);
    EXPECT_EQ(pass.settings.personalFolderId, 3);
    EXPECT_EQ(pass.settings.capturePath, "shots");
    EXPECT_EQ(pass.options.startMenuBackground, "bg");
    EXPECT_EQ(pass.options.logFile, "");   // last argument: empty value, no log file

    FirstPass colon({"-config:foo"});
    EXPECT_EQ(colon.configName, "");
    EXPECT_EQ(FirstPass({}).settings.personalFolderId, -1);
}

TEST(CommandLine, ColonOptionsOfTheFirstPass) {
    FirstPass pass({"-width:1920", "-HEIGHT:1080;junk", "-adapter:2", "-logfile:x"});
    EXPECT_EQ(pass.options.width, 1920);
    EXPECT_EQ(pass.options.height, 1080);
    EXPECT_EQ(pass.options.adapterIndex, 2);
    EXPECT_EQ(pass.options.logFile, "");

    FirstPass separate({"-width", "1920"});
    EXPECT_EQ(separate.options.width, 0);
    EXPECT_FALSE(separate.options.adapterIndex.has_value());

    struct SeedCase {
        const char* argument;
        const char* text;
        int64_t number;
    } seeds[] = {
        {"-seed:42", "42", 42},
        {"-seed:-7", "-7", -7},
        {"-seed:abc", "abc", int64_t(ZynLib::FNV1Hash32(std::string_view("abc")))},
        {"-seed:4a", "4a", int64_t(ZynLib::FNV1Hash32(std::string_view("4a")))},
        // Beyond 64 bits a number gives the nearest limit.
        {"-seed:99999999999999999999", "99999999999999999999", std::numeric_limits<int64_t>::max()},
        {"-seed:-99999999999999999999", "-99999999999999999999", std::numeric_limits<int64_t>::min()},
    };
    for (const SeedCase& c : seeds) {
        FirstPass seeded({c.argument});
        EXPECT_TRUE(seeded.settings.seedGiven) << c.argument;
        EXPECT_EQ(seeded.settings.seedText, c.text) << c.argument;
        EXPECT_EQ(seeded.settings.seedNumber, c.number) << c.argument;
    }
}

TEST(CommandLine, SwitchesOfTheFirstPass) {
    FirstPass pass({"-usedefaultconfig", "-dontsaveconfig", "-prefersinglefiles", "-verifycatalogsigs",
                    "-pauseonload", "-disableventureupdate", "-disableui", "-notestassets", "-showvisitornames",
                    "-nodefaultlog", "-godlog", "-scriptlogfiles", "-enablexmlvalidation", "-showfps", "-nocompress",
                    "-saveindentation", "-nosaveindentation", "-nosavemultithreading", "-disablesound",
                    "-disablemusic", "-nosoundthrottle", "-confinemouse", "-noantialiasing", "-disableshadercache",
                    "-disableallplayershiprendering", "-startmenubackgroundpersonal"});
    const CommandLineSettings& s = pass.settings;
    const ClientOptions& o = pass.options;
    EXPECT_TRUE(s.useDefaultConfig && s.dontSaveConfig && s.verifyCatalogSignatures && s.disableUI);
    EXPECT_FALSE(s.preferSingleFiles);   // verification reads the catalogs as shipped
    EXPECT_TRUE(s.noMods);
    EXPECT_EQ(s.ventureState, 4u);
    EXPECT_TRUE(s.noDefaultLog && s.enableXMLValidation && s.noAntialiasing);
    EXPECT_TRUE(s.disableCockpit && s.disablePlayerShipGeometry);
    EXPECT_TRUE(o.pauseOnLoad && o.noTestAssets && o.showVisitorNames && o.godLog && o.scriptLogFiles && o.showFps);
    EXPECT_EQ(o.compressSaves, false);
    EXPECT_EQ(o.saveIndentation, false);   // the later of the pair wins
    EXPECT_TRUE(o.noSaveMultithreading && o.soundDisabled && o.musicDisabled && o.noSoundThrottle);
    EXPECT_EQ(o.confineMouse, true);
    EXPECT_TRUE(o.disableShaderCache && o.startMenuBackgroundPersonal);
    EXPECT_EQ(FirstPass({"-disableventures"}).settings.ventureState, 1u);
    EXPECT_TRUE(FirstPass({"-prefersinglefiles"}).settings.preferSingleFiles);
}

TEST(CommandLine, NumbersOfTheFirstPass) {
    FirstPass pass({"-volumetotal", "0", "-volumemusic", "0.5", "-volumeui", "1", "-rumbleintensity", "3",
                    "-exposure", "1.5", "-gpumemorybudget", "2", "-capturefps", "200", "-forcehmd", "headtrack_opentrack"});
    EXPECT_EQ(pass.options.volumeGains[1], 0.0f);
    EXPECT_NEAR(pass.options.volumeGains[6], 0.178f, 0.001f);
    EXPECT_FLOAT_EQ(pass.options.volumeGains[4], 1.0f);
    EXPECT_EQ(pass.options.rumbleIntensity, 1.0f);
    EXPECT_EQ(pass.options.exposure, 1.5);
    EXPECT_TRUE(pass.options.gpuMemoryBudgetGiven);
    EXPECT_EQ(pass.options.gpuMemoryBudget, 2u * 1024 * 1024);
    EXPECT_EQ(pass.options.captureFps, 0u);   // refused: outside 1..120
    EXPECT_EQ(pass.options.headTrackingMode, 6u);

    // A negative or unreadable budget stays a defined number.
    EXPECT_EQ(FirstPass({"-gpumemorybudget", "-5"}).options.gpuMemoryBudget, 0u);
    EXPECT_EQ(FirstPass({"-gpumemorybudget", "nan"}).options.gpuMemoryBudget, 0u);
    EXPECT_EQ(FirstPass({"-capturefps", "60"}).options.captureFps, 60u);

    struct HmdCase {
        const char* value;
        uint32_t mode;
    } hmd[] = {{"NONE", 1}, {"dummy_novr", 3}, {"HEADTRACK_TRACKIR", 4}, {"FreeTrack", 5}, {"TOBII", 7},
               {"headtrack_disable", 8}, {"HEADTRACK_", 1}, {"vr", 1}};
    for (const HmdCase& c : hmd)
        EXPECT_EQ(CommandLine::HeadTrackingMode(c.value, 1), c.mode) << c.value;
}

// Values outside what the game can use are refused (the default stays) or clamped, each
// with its message; the log file and the capture folder stay inside the personal folder.
TEST(CommandLine, OutOfRangeValuesAreRefusedOrClamped) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
        std::function<bool(const FirstPass&)> holds;
    } cases[] = {
        {{"-logfile", "/etc/cron.d/x"}, "'/etc/cron.d/x' for option 'logfile'", [](auto& p) { return p.options.logFile.empty(); }},
        {{"-logfile", "../../x.log"}, "'../../x.log' for option 'logfile'", [](auto& p) { return p.options.logFile.empty(); }},
        {{"-capturepath", "/tmp/shots"}, "'/tmp/shots' for option 'capturepath'",
         [](auto& p) { return p.settings.capturePath == "screenshots"; }},
        {{"-capturepath", "shots/../../up"}, "for option 'capturepath'",
         [](auto& p) { return p.settings.capturePath == "screenshots"; }},
        {{"-exposure", "inf"}, "for option 'exposure'", [](auto& p) { return !p.options.exposure.has_value(); }},
        {{"-exposure", "nan"}, "for option 'exposure'", [](auto& p) { return !p.options.exposure.has_value(); }},
        {{"-volumetotal", "2"}, "option 'volumetotal' is outside 0-1, using 1",
         [](auto& p) { return p.options.volumeGains[1] == 1.0f; }},
        {{"-volumemusic", "-3"}, "option 'volumemusic' is outside 0-1, using 0",
         [](auto& p) { return p.options.volumeGains[6] == 0.0f; }},
        {{"-volumeui", "nan"}, "'nan' for option 'volumeui'", [](auto& p) { return p.options.volumeGains[4] == 1.0f; }},
        {{"-volumeeffects", "loud"}, "'nan' for option 'volumeeffects'",
         [](auto& p) { return p.options.volumeGains[2] == 1.0f; }},   // never read as silence
        {{"-width:-640"}, "'-640' for option 'width'", [](auto& p) { return p.options.width == 0; }},
        {{"-height:100000"}, "'100000' for option 'height'", [](auto& p) { return p.options.height == 0; }},
        {{"-adapter:-1"}, "'-1' for option 'adapter'", [](auto& p) { return !p.options.adapterIndex.has_value(); }},
    };
    for (const Case& c : cases) {
        TestLog::Capture capture;
        const FirstPass pass(c.arguments);
        EXPECT_TRUE(c.holds(pass)) << c.arguments[0];
        EXPECT_TRUE(capture.Heard(c.message)) << c.arguments[0];
    }
    // Names below the personal folder pass as given.
    const FirstPass good({"-logfile", "logs/game.log", "-capturepath", "shots/today", "-volumetotal", "0.5"});
    EXPECT_EQ(good.options.logFile, "logs/game.log");
    EXPECT_EQ(good.settings.capturePath, "shots/today");
    EXPECT_NEAR(good.options.volumeGains[1], 0.178f, 0.001f);
}

TEST(CommandLine, DebugCategoriesFollowTheExactAllAndNone) {
    Debug::Logger* logger = Debug::GetLogger();
    ASSERT_NE(logger, nullptr);
    FirstPass({"-debug", "ALL"});
    EXPECT_FALSE(logger->IsCategoryEnabled(Debug::Cat::Gfx3D));
    FirstPass({"-debug", "all"});
    EXPECT_TRUE(logger->IsCategoryEnabled(Debug::Cat::Gfx3D));
    EXPECT_FALSE(logger->IsCategoryEnabled(Debug::Cat::None));
    FirstPass({"-debug", "none"});
    EXPECT_FALSE(logger->IsCategoryEnabled(Debug::Cat::General));
    logger->SetCategoryEnabled(Debug::Cat::General, true);
}

TEST(CommandLine, SecondPassOverridesTheConfiguration) {
    struct Case {
        std::vector<std::string> arguments;
        int32_t displayMode;
    } cases[] = {
        {{"vesk", "-windowed", "-borderless"}, Vesk::DisplayModeValue::Borderless},
        {{"vesk", "-borderless", "-windowed"}, Vesk::DisplayModeValue::Windowed},
        {{"vesk", "-config", "-windowed"}, Vesk::DisplayModeValue::Windowed},
        {{"vesk"}, Vesk::DisplayModeValue::Fullscreen},
    };
    for (const Case& c : cases) {
        ClientOptions options;
        options.displayMode = Vesk::DisplayModeValue::Fullscreen;
        bool checkGpu = false;
        EXPECT_EQ(CommandLine::ApplyOverrides(c.arguments, options, checkGpu, nullptr), 0);
        EXPECT_EQ(options.displayMode, c.displayMode) << c.arguments.back();
        EXPECT_TRUE(checkGpu);
    }

    ClientOptions options;
    bool checkGpu = true;
    const std::vector<std::string> arguments{"vesk",           "-noglow",  "-noshadows", "-nossao",
                                             "-skipgpucheck",  "-gpu:2",   "-usefallbacktext:True",
                                             "-warnonfallbacktext", "-highlightfallbacktext:1"};
    EXPECT_EQ(CommandLine::ApplyOverrides(arguments, options, checkGpu, nullptr), 0);
    EXPECT_FALSE(checkGpu);
    EXPECT_EQ(options.featureFlags & (Vesk::FeatureFlag::NoGlow | Vesk::FeatureFlag::NoShadows |
                                      Vesk::FeatureFlag::NoAmbientOcclusion),
              Vesk::FeatureFlag::NoGlow | Vesk::FeatureFlag::NoShadows | Vesk::FeatureFlag::NoAmbientOcclusion);
    EXPECT_EQ(options.gpu.index, 1);
    EXPECT_EQ(options.useFallbackText, false);
    EXPECT_EQ(options.warnOnFallbackText, true);
    EXPECT_EQ(options.highlightFallbackText, true);

    CommandLine::ApplyOverrides({"-gpu:0"}, options, checkGpu, nullptr);
    EXPECT_EQ(options.gpu.index, -1);
    CommandLine::ApplyOverrides({"-gpu:-3"}, options, checkGpu, nullptr);
    EXPECT_EQ(options.gpu.index, -1);
}

TEST(CommandLine, CatalogVerificationEndsWith59OrAnyFailureWith60) {
    std::vector<std::string> prefixes;
    auto verifier = [&](std::string_view prefix) {
        prefixes.emplace_back(prefix);
        return prefix != "bad";
    };
    ClientOptions options;
    bool checkGpu = true;
    EXPECT_EQ(CommandLine::ApplyOverrides({"vesk"}, options, checkGpu, verifier), 0);
    EXPECT_EQ(CommandLine::ApplyOverrides({"vesk", "-verifycatalogsigs"}, options, checkGpu, verifier), 59);
    EXPECT_EQ(CommandLine::ApplyOverrides({"-verifycatalogsigs:bad", "-verifycatalogsigs:ok"}, options, checkGpu,
                                          verifier),
              60);
    EXPECT_EQ(prefixes, (std::vector<std::string>{"", "bad", "ok"}));
    // Nothing checked is never a pass.
    EXPECT_EQ(CommandLine::ApplyOverrides({"-verifycatalogsigs"}, options, checkGpu, nullptr), 60);
}

}  // namespace
