#include "startup/config/configoptions.h"

#include "logcapture.h"
#include "settingsfixture.h"
#include "startup/config/commandline.h"
#include "startup/config/configstore.h"
#include "universe/path/motionflags.h"
#include "zyngfx/rendersettingsnames.h"

namespace {

using Vesk::ClientOptions;
using Vesk::ConfigOptions;
namespace Flag = Vesk::FeatureFlag;

class ConfigOptionsTest : public TestSettings::Fixture {
protected:
    // The "config" store read from a personal file with the given keys.
    ConfigStore& Store(const std::string& keys) {
        WritePersonal("config.xml", "<root>" + keys + "</root>");
        store_.Load(false, false, false, "");
        return store_;
    }
    ClientOptions Read(const std::string& keys) {
        ClientOptions options;
        ConfigOptions::LoadConfig(Store(keys), options);
        return options;
    }

    ConfigStore store_{"config", false};
};

TEST_F(ConfigOptionsTest, MigrationLeavesVersionFourAloneAndLiftsOlderStores) {
    Store("<configversion>4</configversion><vsync>true</vsync>");
    ConfigOptions::MigrateConfig(store_, false);
    EXPECT_TRUE(store_.HasKey("vsync"));
    EXPECT_FALSE(PersonalExists("config.xml.tmp"));
    EXPECT_EQ(ReadPersonal("config.xml"), "<root><configversion>4</configversion><vsync>true</vsync></root>");

    Store("<gfxquality>2</gfxquality><shaderquality>2</shaderquality><shadows>2</shadows>"
          "<softshadows>true</softshadows><ssao>2</ssao><glow>3</glow><distortion>1</distortion>"
          "<radarmode>true</radarmode><vsync>true</vsync><aimassist>TRUE</aimassist>");
    ConfigOptions::MigrateConfig(store_, false);
    EXPECT_EQ(store_.GetString("gfxquality"), "3");
    EXPECT_EQ(store_.GetString("radarmode"), "2");
    EXPECT_EQ(store_.GetString("configversion"), "4");
    EXPECT_EQ(store_.GetString("presentmode"), "mailbox");
    EXPECT_FALSE(store_.HasKey("vsync"));
    EXPECT_EQ(store_.GetString("aimassist"), "1");
    ConfigStore saved("config", false);
    saved.Load(false, false, false, "");
    EXPECT_EQ(saved.GetString("configversion"), "4");   // saved at once

    // Version 2: no preset change; a present "presentmode" stays, "vsync" goes.
    Store("<configversion>2</configversion><gfxquality>2</gfxquality><shaderquality>2</shaderquality>"
          "<vsync>false</vsync><presentmode>fifo</presentmode>");
    ConfigOptions::MigrateConfig(store_, true);
    EXPECT_EQ(store_.GetString("gfxquality"), "2");
    EXPECT_EQ(store_.GetString("presentmode"), "fifo");
    EXPECT_FALSE(store_.HasKey("vsync"));
    EXPECT_EQ(store_.GetString("radarmode"), "0");
    EXPECT_FALSE(store_.HasKey("antialiasing"));
}

TEST_F(ConfigOptionsTest, SteamDeckDefaultsApplyToTheTopPreset) {
    Store("<lodfactor>0.5</lodfactor><effectdistance>0.9</effectdistance><pom>low</pom>");
    ConfigOptions::MigrateConfig(store_, true);
    EXPECT_EQ(store_.GetString("shadows"), "1");
    EXPECT_EQ(store_.GetString("softshadows"), "false");
    EXPECT_EQ(store_.GetString("glow"), "2");
    EXPECT_EQ(store_.GetString("lodfactor"), "0.30");
    EXPECT_EQ(store_.GetString("effectdistance"), "0.9");
    EXPECT_EQ(store_.GetString("texturequality"), "medium");
    EXPECT_EQ(store_.GetString("pom"), "low");
    EXPECT_EQ(store_.GetString("volumetric"), "1");
    EXPECT_EQ(store_.GetString("antialiasing"), "temporal");
    EXPECT_EQ(store_.GetString("upmode"), "fsr_balanced");
}

TEST_F(ConfigOptionsTest, AnEmptyStoreGetsItsDefaultsWrittenBack) {
    const ClientOptions options = Read("");
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"chardensity", "0.50"},      {"cockpitcamerascale", "0.50"},   {"effectdistance", "0.50"},
        {"lodfactor", "0.50"},        {"trafficdensity", "0.50"},       {"envmapinsideglassfactor", "1.0"},
        {"gamma", "1.0"},             {"globallightscale", "1.0"},      {"glow", "3"},
        {"uiglow", "3"},              {"ssao", "3"},                    {"uiglowintensity", "0.75"},
        {"pom", "high"},              {"frameratelimit", "true"},       {"frameratetarget", "120"},
        {"shadows", "0"},             {"showsignalleakviz", "true"},    {"showlongrangescanviz", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store_.GetString(c.key, "<absent>"), c.value) << c.key;
    EXPECT_EQ(options.featureFlags, Flag::SoftShadows | Flag::NoShadows);
    EXPECT_EQ(options.glowQuality, 2);
    EXPECT_EQ(options.frameRateTarget, 120u);
    EXPECT_EQ(options.displayMode, Vesk::DisplayModeValue::Windowed);

    // The low preset keeps the interface glow off.
    Read("<gfxquality>1</gfxquality>");
    EXPECT_EQ(store_.GetString("uiglow"), "0");
}

TEST_F(ConfigOptionsTest, ValuesReachTheirTargets) {
    ClientOptions options = Read(
        "<volumemusic>0</volumemusic><volumeui>0.5</volumeui><volumetotal>1</volumetotal>"
        "<glow>0</glow><uiglow>1</uiglow><ssao>4</ssao><shadows>200</shadows><softshadows>false</softshadows>"
        "<presentmode>immediate</presentmode><texturequality>medium</texturequality><pom>low</pom>"
        "<envmapprobes>medium</envmapprobes><ssr>true</ssr><ssrquality>high</ssrquality>"
        "<gamma>0.01</gamma><uiglowintensity>4</uiglowintensity><lodfactor>1</lodfactor>"
        "<jpmotion>true</jpmotion><capturehq>1</capturehq><res_width>800</res_width><adapter>3</adapter>");
    EXPECT_EQ(options.volumeGains[6], 0.0f);
    EXPECT_NEAR(options.volumeGains[4], 0.178f, 0.001f);
    EXPECT_FLOAT_EQ(options.volumeGains[1], 1.0f);
    EXPECT_EQ(options.featureFlags, Flag::NoGlow | Flag::HighQualityCapture);
    EXPECT_EQ(options.interfaceGlowQuality, 0);
    EXPECT_EQ(options.ambientOcclusionQuality, 3);
    EXPECT_EQ(options.ambientOcclusionDerived, (std::array<int32_t, 2>{3, 2}));
    EXPECT_EQ(options.shadowQuality, 3);
    EXPECT_EQ(options.presentMode, 2);
    EXPECT_EQ(options.textureQuality, 1);
    EXPECT_EQ(options.parallaxQuality, 1);
    EXPECT_EQ(options.parallaxSamples, (std::array<float, 2>{8.0f, 16.0f}));
    EXPECT_EQ(options.environmentProbeScale, 0.5f);
    EXPECT_EQ(options.environmentProbeDistance, 399);
    EXPECT_TRUE(options.environmentProbesChanged);
    EXPECT_TRUE(options.screenSpaceReflections);
    EXPECT_EQ(options.screenSpaceReflectionQuality, 2);
    EXPECT_FLOAT_EQ(options.gamma, 0.1f);
    EXPECT_FLOAT_EQ(options.interfaceGlowIntensity, 1.0f);
    EXPECT_FLOAT_EQ(options.lodCurve, 0.5f);
    EXPECT_TRUE(U::Path::GetMotionFlags().plannedStops.load());
    U::Path::GetMotionFlags().SetAll(false);
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.adapterIndex, 3);

    // What the command line set first wins over "res_width" and "adapter".
    ClientOptions fromCommandLine;
    Vesk::CommandLineSettings settings;
    std::string configName;
    Vesk::CommandLine::ParseFirstPass({"vesk", "-width:1024", "-adapter:0"}, settings, fromCommandLine, configName);
    ConfigOptions::LoadConfig(store_, fromCommandLine);
    EXPECT_EQ(fromCommandLine.width, 1024);
    EXPECT_EQ(fromCommandLine.adapterIndex, 0);
}

TEST_F(ConfigOptionsTest, EachDescribedOptionFollowsItsRule) {
    TestLog::Capture capture;
    ClientOptions options;
    options.skipIntro = true;          // as the command line's first pass may leave it
    options.autoRoll = true;
    options.rumbleIntensity = 0.5f;
    ConfigOptions::LoadConfig(Store("<skipintro>false</skipintro><autoroll>maybe</autoroll>"
                                    "<rumbleintensity>3</rumbleintensity><ssrquality>ultra</ssrquality>"
                                    "<volumetric>2</volumetric><trafficdensity>0.8</trafficdensity>"),
                              options);
    EXPECT_TRUE(options.skipIntro);                     // a switch that only turns on
    EXPECT_EQ(options.autoRoll, false);                 // an unreadable bool still reads as false
    EXPECT_FLOAT_EQ(*options.rumbleIntensity, 1.0f);    // clamped to its limits
    EXPECT_EQ(options.screenSpaceReflectionQuality, 0); // refused, so its default
    EXPECT_EQ(options.volumetric, 2);
    EXPECT_FALSE(options.stardustIntensity.has_value()); // absent keeps the system's own value
    EXPECT_FLOAT_EQ(options.trafficDensity, 0.8f);
    EXPECT_EQ(store_.GetString("trafficdensity"), "0.8");   // present values are not rewritten
    EXPECT_EQ(store_.GetString("lodfactor"), "0.50");
    for (const char* text : {"'maybe' for option 'autoroll'", "'ultra' for option 'ssrquality'"})
        EXPECT_TRUE(capture.Heard(text)) << text;
}

TEST_F(ConfigOptionsTest, UpscalerRules) {
    struct Case {
        const char* keys;
        int32_t antiAliasing, upscaling, frameGeneration, dlssMode, dlssFlag;
    } cases[] = {
        {"<antialiasing>msaa_4x</antialiasing><upmode>fsr3_quality</upmode><fsr3g>on</fsr3g>", 0, 6, 1, 0, 0},
        {"<antialiasing>msaa_4x</antialiasing><upmode>fsr_quality</upmode><fsr3g>on</fsr3g>", 5, 3, 1, 0, 0},
        {"<antialiasing>fxaa_low</antialiasing><fsr3g>on</fsr3g>", 1, 0, 0, 0, 0},
        {"<antialiasing>fxaa_low</antialiasing><upmode>fsr_quality</upmode><dlss>true</dlss>", 0, 0, 0, 1, 1},
        {"<antialiasing>fxaa_low</antialiasing><dlss>true</dlss><dlssmode>off</dlssmode>", 1, 0, 0, 0, 1},
        {"<dlss>true</dlss><dlssmode>quality</dlssmode>", 0, 0, 0, 2, 1},
    };
    for (const Case& c : cases) {
        const ClientOptions o = Read(c.keys);
        EXPECT_EQ(o.antiAliasing, c.antiAliasing) << c.keys;
        EXPECT_EQ(o.upscaling, c.upscaling) << c.keys;
        EXPECT_EQ(o.frameGeneration, c.frameGeneration) << c.keys;
        EXPECT_EQ(o.dlssMode, c.dlssMode) << c.keys;
        EXPECT_EQ(o.dlssFlag, c.dlssFlag) << c.keys;
    }
}

// The name options take their names from the renderer's tables, so the two cannot drift:
// every row is accepted and gives its value.
TEST_F(ConfigOptionsTest, NameOptionsAcceptEveryRowOfTheirRendererTable) {
    using Get = int32_t (*)(const ClientOptions&);
    const auto check = [this](const char* keys, const auto& table, Get value) {
        for (const ZynLib::LookupKeyEntry& row : table.GetRows()) {
            std::string text = keys;
            text.replace(text.find('@'), 1, row.name);
            EXPECT_EQ(value(Read(text)), row.id) << text;
        }
    };
    check("<antialiasing>@</antialiasing>", ZynGfx::GetAAModeTable(),
          [](const ClientOptions& o) { return o.antiAliasing; });
    check("<upmode>@</upmode>", ZynGfx::GetUpModeTable(), [](const ClientOptions& o) { return o.upscaling; });
    check("<fsr3g>@</fsr3g><upmode>fsr_quality</upmode>", ZynGfx::GetFSR3GTable(),
          [](const ClientOptions& o) { return o.frameGeneration; });
    check("<presentmode>@</presentmode>", ZynGfx::GetPresentModeTable(),
          [](const ClientOptions& o) { return o.presentMode; });
    check("<texturequality>@</texturequality>", ZynGfx::GetTextureQualityTable(),
          [](const ClientOptions& o) { return o.textureQuality.value_or(-1); });
    check("<pom>@</pom>", ZynGfx::GetPOMQualityTable(), [](const ClientOptions& o) { return o.parallaxQuality; });
    check("<envmapprobes>@</envmapprobes>", ZynGfx::GetEnvMapProbeQualityTable(),
          [](const ClientOptions& o) { return o.environmentProbeQuality.value_or(-1); });
    check("<ssrquality>@</ssrquality>", ZynGfx::GetShaderQualityTypeTable(),
          [](const ClientOptions& o) { return o.screenSpaceReflectionQuality; });
    check("<dlss>1</dlss><dlssmode>@</dlssmode>", ZynGfx::GetDLSSUpscalingTable(),
          [](const ClientOptions& o) { return o.dlssMode; });
}

TEST_F(ConfigOptionsTest, BadValuesAreReportedAndDefaulted) {
    TestLog::Capture capture;
    const ClientOptions o = Read("<antialiasing>supersample</antialiasing><gamma>bright</gamma><ssao>-2</ssao>"
                                 "<frameratetarget>0</frameratetarget><frameratelimit>yes</frameratelimit>"
                                 "<capturefps>500</capturefps><pom>ultra</pom><borderless>true</borderless>"
                                 "<fullscreen>1</fullscreen>");
    EXPECT_EQ(o.antiAliasing, 0);
    EXPECT_FLOAT_EQ(o.gamma, 1.0f);
    EXPECT_EQ(o.ambientOcclusionQuality, 2);
    EXPECT_EQ(o.frameRateTarget, 120u);
    EXPECT_FALSE(o.frameRateLimit);   // a non-empty text other than "1"/"true" reads as false
    EXPECT_EQ(o.captureFps, 0u);
    EXPECT_EQ(o.parallaxQuality, 3);
    EXPECT_EQ(o.displayMode, Vesk::DisplayModeValue::Fullscreen);
    for (const char* text : {"'supersample' for option 'antialiasing'", "'bright' for option 'gamma'",
                             "'-2' for option 'ssao'", "'0' for option 'frameratetarget'",
                             "'yes' for option 'frameratelimit'", "'500' for option 'capturefps'",
                             "'ultra' for option 'pom'",
                             "[Config] Bad combination of fullscreen/borderless defaulting to fullscreen"})
        EXPECT_TRUE(capture.Heard(text)) << text;
}

TEST_F(ConfigOptionsTest, OutOfRangeValuesAreRefusedOrClamped) {
    TestLog::Capture capture;
    const ClientOptions o = Read("<res_width>-1</res_width><res_height>99999</res_height><adapter>-2</adapter>"
                                 "<shaderquality>9</shaderquality><volumetric>-1</volumetric>"
                                 "<volumetotal>2</volumetotal><volumeeffects>-1</volumeeffects>"
                                 "<logfile>/home/someone/.bashrc</logfile>");
    EXPECT_EQ(o.width, 0);
    EXPECT_EQ(o.height, 0);
    EXPECT_FALSE(o.adapterIndex.has_value());
    EXPECT_FALSE(o.shaderQuality.has_value());
    EXPECT_FALSE(o.volumetric.has_value());
    EXPECT_FLOAT_EQ(o.volumeGains[1], 1.0f);   // never amplified
    EXPECT_EQ(o.volumeGains[2], 0.0f);
    EXPECT_EQ(o.logFile, "");
    for (const char* text : {"'-1' for option 'res_width'", "'99999' for option 'res_height'", "'-2' for option 'adapter'",
                             "'9' for option 'shaderquality'", "'-1' for option 'volumetric'",
                             "option 'volumetotal' is outside 0-1", "option 'volumeeffects' is outside 0-1",
                             "'/home/someone/.bashrc' for option 'logfile'"})
        EXPECT_TRUE(capture.Heard(text)) << text;

    const ClientOptions good = Read("<shaderquality>5</shaderquality><volumetric>3</volumetric>"
                                    "<res_width>3840</res_width><logfile>vesk.log</logfile>");
    EXPECT_EQ(good.shaderQuality, 5);
    EXPECT_EQ(good.volumetric, 3);
    EXPECT_EQ(good.width, 3840);
    EXPECT_EQ(good.logFile, "vesk.log");
}

// The option's default and the renderer's own are the same one number.
TEST_F(ConfigOptionsTest, FrameRateTargetHasOneDefault) {
    EXPECT_EQ(ClientOptions().frameRateTarget, VideoBaseParameters().frameRateTarget);
    EXPECT_EQ(Read("").frameRateTarget, VideoBaseParameters().frameRateTarget);
    EXPECT_EQ(Read("<frameratelimit>true</frameratelimit>").frameRateTarget, VideoBaseParameters().frameRateTarget);
    EXPECT_EQ(store_.GetString("frameratetarget", "absent"), "absent");
    Read("");
    EXPECT_EQ(store_.GetString("frameratetarget"), std::to_string(VideoBaseParameters().frameRateTarget));
}

TEST_F(ConfigOptionsTest, TheShippedDefaultsLoadCleanly) {
    const std::filesystem::path content = std::filesystem::path(VESK_CONTENT_DIR) / "libraries";
    for (const char* name : {"config.xml", "config_linux.xml"})
        WriteGame(std::string("libraries/") + name, TestFiles::ReadFile((content / name).string()));
    ConfigStore::AddSystemSuffix("_linux");
    TestLog::Capture capture;
    ConfigStore store("config", false);
    store.Load(true, true, true, "");
    ConfigStore::ClearSystemSuffixes();
    ASSERT_TRUE(store.HasRoot());
    ConfigOptions::MigrateConfig(store, false);
    ClientOptions options;
    ConfigOptions::LoadConfig(store, options);
    EXPECT_FALSE(PersonalExists("config.xml"));   // current version: nothing to migrate
    EXPECT_TRUE(capture.Messages().empty()) << capture.Messages().front().text;
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.antiAliasing, 2);
    EXPECT_EQ(options.confineMouseFullscreen, true);
    EXPECT_NEAR(options.volumeGains[1], ConfigOptions::VolumeGain(0.8), 1e-6f);
}

TEST_F(ConfigOptionsTest, JoysticksAndHeadTracker) {
    const ClientOptions o = Read(R"(<joysticks>
        <joystick num="0">Pad A</joystick>
        <joystick num="0">Pad B</joystick>
        <joystick num="8">Pad C</joystick>
        <joystick>none</joystick>
        <joystick num="1" disabled="true">Pad D</joystick>
        <joystick num="2" current="false">Pad E</joystick>
        <joystick num="">Pad F</joystick>
      </joysticks>
      <opentrackmode>x</opentrackmode><opentrackanglefactor>1.5</opentrackanglefactor>
      <opentrackfilterstrength>-1</opentrackfilterstrength><enableopentrack>true</enableopentrack>)");
    ASSERT_TRUE(o.joysticks.has_value());
    struct Expected {
        const char* name;
        uint32_t slot;
        bool current;
    } expected[] = {{"Pad A", 0, true}, {"Pad B", 0, false}, {"Pad C", 9, false},
                    {"Pad D", 9, false}, {"Pad E", 2, false}, {"Pad F", 0, false}};
    ASSERT_EQ(o.joysticks->size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ((*o.joysticks)[i].deviceName, expected[i].name);
        EXPECT_EQ((*o.joysticks)[i].slot, expected[i].slot) << expected[i].name;
        EXPECT_EQ((*o.joysticks)[i].current, expected[i].current) << expected[i].name;
    }
    EXPECT_EQ(o.headTracker.mode, 3);
    EXPECT_EQ(o.headTracker.angleFactor, 1.5f);
    EXPECT_FALSE(o.headTracker.filterStrength.has_value());
    EXPECT_TRUE(o.headTracker.startReceiver);

    // A mode below 1 and a negative strength are refused with their message.
    TestLog::Capture capture;
    const ClientOptions refused = Read("<opentrackmode>0</opentrackmode>"
                                       "<opentrackgazefilterstrength>-4</opentrackgazefilterstrength>"
                                       "<opentrackfilterstrength>2</opentrackfilterstrength>");
    EXPECT_EQ(refused.headTracker.mode, 3);
    EXPECT_EQ(refused.headTracker.filterStrength, 2);
    EXPECT_FALSE(refused.headTracker.gazeFilterStrength.has_value());
    for (const char* text : {"'0' for option 'opentrackmode'", "'-4' for option 'opentrackgazefilterstrength'"})
        EXPECT_TRUE(capture.Heard(text)) << text;
}

}  // namespace

namespace {

TEST_F(ConfigOptionsTest, GpuIsChosenByIdentifierOrFallsBackToAutomatic) {
    ZynGfx::SetAvailableGpuIds({"1111-aaaa", "2222-BBBB"});
    EXPECT_EQ(Read("<gpu>2222-bbbb</gpu>").gpu.index, 1);
    TestLog::Capture capture;
    EXPECT_EQ(Read("<gpu>3333</gpu>").gpu.index, -1);
    EXPECT_TRUE(capture.Heard("Couldn't find requested gpu uuid '3333' falling back to auto-selection."));
    ZynGfx::SetAvailableGpuIds({});
}

}  // namespace
