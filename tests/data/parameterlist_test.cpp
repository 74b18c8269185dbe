// The parameter list: the three load phases and their sections, the reset to defaults,
// the attribute readers, colour defaults, load failures, the bundled library, and the
// databases' set-up and teardown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "data/gamedatabases.h"
#include "data/parameterlist.h"
#include "fileiotree.h"
#include "logcapture.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/io/fileio.h"
#include "zynlib/xml/xmlmanager.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Errors(TestLog::Capture& log) {
    std::vector<std::string> texts;
    for (const TestLog::Message& m : log.Messages())
        if (m.level >= Debug::LevelError)
            texts.push_back(m.text);
    return texts;
}

// One section read in phase 0 and what it must leave behind.
struct SectionCase {
    const char* what;
    const char* sections;
    std::function<void(const ParameterList&)> check;
};

// A game folder with the file layer and the XML manager running on it; the library files
// of a test are written into its "libraries" folder.
class ParameterListTest : public testing::Test {
protected:
    void SetUp() override {
        tree_ = std::make_unique<TestFiles::Tree>();
        CryptoSession::Create();
        tree_->Start();
        XMLManager::Create();
    }
    void TearDown() override {
        ParameterList::SetColorMap(nullptr);
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
        tree_.reset();
    }

    // Writes the library and returns its name. A fresh name per call: the file layer
    // remembers game files it found missing.
    std::string WriteLibrary(const std::string& text) {
        const std::string name = "parameters_" + std::to_string(files_++);
        TestFiles::WriteFile((tree_->root / fs::path("game/libraries") / (name + ".xml")).string(), text);
        return name;
    }
    // The library with the sections inside the root.
    std::string WriteSections(const std::string& sections) {
        return WriteLibrary("<parameters>" + sections + "</parameters>");
    }

    // Reads each case's sections in phase 0 into a fresh list, checks it and expects no
    // error on the way.
    void CheckSections(std::span<const SectionCase> cases) {
        for (const SectionCase& c : cases) {
            SCOPED_TRACE(c.what);
            ParameterList list;
            TestLog::Capture log;
            list.LoadFromFile(WriteSections(c.sections), 0);
            c.check(list);
            const std::vector<std::string> errors = Errors(log);
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
    }

    std::unique_ptr<TestFiles::Tree> tree_;
    int files_ = 0;
};

TEST_F(ParameterListTest, EachPhaseReadsOnlyItsOwnSections) {
    const std::string name = WriteSections(R"(
        <aicombat><attackrun distance="1234"/></aicombat>
        <economy><scrap buffer="77"/></economy>
        <playerfirstpersongeometry><direction scale="2.5"/></playerfirstpersongeometry>)");
    ParameterList list;

    list.LoadFromFile(name, 1);
    EXPECT_FLOAT_EQ(list.aiCombat.attackRunDistance, 2000.0f);
    EXPECT_EQ(list.economy.scrapBuffer, 77);
    EXPECT_FLOAT_EQ(list.playerFirstPersonGeometry.scale, 0.0f);
    // Every section of the phase is marked, present or not; no section of another phase.
    EXPECT_TRUE(list.economy.processed);
    EXPECT_TRUE(list.stationIcon.processed);
    EXPECT_TRUE(list.docking.processed);
    EXPECT_FALSE(list.aiCombat.processed);
    EXPECT_FALSE(list.holomap.processed);

    list.LoadFromFile(name, 2);
    EXPECT_FLOAT_EQ(list.playerFirstPersonGeometry.scale, 2.5f);
    EXPECT_TRUE(list.playerCamera.processed);
    EXPECT_FALSE(list.aiCombat.processed);

    list.LoadFromFile(name, 0);
    EXPECT_FLOAT_EQ(list.aiCombat.attackRunDistance, 1234.0f);
    EXPECT_TRUE(list.aiCombat.processed && list.prestige.processed && list.cutscenes.processed);
    // Phase 0 reset the later phases' blocks; the two kept blocks stay as they were.
    EXPECT_FALSE(list.economy.processed);
    EXPECT_EQ(list.economy.scrapBuffer, 2000);
    EXPECT_FLOAT_EQ(list.playerFirstPersonGeometry.scale, 0.0f);
    EXPECT_TRUE(list.stationIcon.processed);
}

TEST_F(ParameterListTest, AttributesFollowTheReadingRulesOfTheirSection) {
    const SectionCase cases[] = {
        {"an absent attribute keeps the default", R"(<tug speedscale="0.5"/>)",
         [](const ParameterList& p) {
             EXPECT_FLOAT_EQ(p.tug.speedScale, 0.5f);
             EXPECT_FLOAT_EQ(p.tug.distance, 1000.0f);
         }},
        {"a number ends at the semicolon", R"(<tug distance="2.5;7" maxwidth="30" maxlength=""/>)",
         [](const ParameterList& p) {
             EXPECT_FLOAT_EQ(p.tug.distance, 2.5f);
             EXPECT_EQ(p.tug.maxSize, (std::array<float, 4>{30.0f, 30.0f, 100.0f, 0.0f}));
         }},
        {"text that is no number keeps the default", R"(<storage base="lots"/>)",
         [](const ParameterList& p) { EXPECT_DOUBLE_EQ(p.storage.base, 10000000.0); }},
        {"only the first element of a name counts", R"(<tug distance="10"/><tug distance="20"/>)",
         [](const ParameterList& p) { EXPECT_FLOAT_EQ(p.tug.distance, 10.0f); }},
        {"bool words in any case; other words keep the default",
         R"(<missions limitenabled="TRUE" limit="4"/><orders><failures playeronly="maybe"/></orders>)",
         [](const ParameterList& p) {
             EXPECT_TRUE(p.missions.limitEnabled);
             EXPECT_EQ(p.missions.limit, 4u);
             EXPECT_TRUE(p.orders.failuresPlayerOnly);
         }},
        {"an element without its attribute gives the fixed default",
         R"(<damagestate><medium/></damagestate><render><weaponglow/></render><scanlevel><legal/></scanlevel>)",
         [](const ParameterList& p) {
             EXPECT_FLOAT_EQ(p.damageState.mediumFraction, 0.3f);
             EXPECT_FLOAT_EQ(p.damageState.lowFraction, 0.0f);   // its element is absent
             EXPECT_FLOAT_EQ(p.render.weaponGlowMax, 0.0f);
             EXPECT_EQ(p.scanLevel.legalMax, 0);
         }},
        {"limits clamp without a message",
         R"(<navigation><travelspeed space="0.01"/></navigation><aicombat><madscore decayrate="-1"/>
            <missile overkillhitfactor="0"/></aicombat><orders><failures queuemax="500"/></orders>)",
         [](const ParameterList& p) {
             EXPECT_FLOAT_EQ(p.navigation.travelSpeedSpace, 0.1f);
             EXPECT_FLOAT_EQ(p.navigation.travelSpeedHighway, 0.5f);
             EXPECT_FLOAT_EQ(p.aiCombat.madScoreDecayRate, 0.0f);
             EXPECT_FLOAT_EQ(p.aiCombat.missileOverkillHitFactor, 0.01f);
             EXPECT_EQ(p.orders.failuresQueueMax, 100u);
         }},
        {"texts and keys: absent empties them", R"(<enemywarning><nearby/><attack default="cue_attack"/></enemywarning>
            <hud><target><repeat timeout="3"/></target></hud><hazardwarning><sound ref="beep"/></hazardwarning>)",
         [](const ParameterList& p) {
             EXPECT_EQ(p.enemyWarning.nearbyDefault, "");
             EXPECT_EQ(p.enemyWarning.attackDefault, "cue_attack");
             EXPECT_EQ(p.hud.targetRepeatSound.GetHash(), 2166136261u);
             EXPECT_DOUBLE_EQ(p.hud.targetRepeatTimeout, 3.0);
             EXPECT_EQ(p.hazardWarning.sound, ZynLib::SimpleHashString("beep"));
             EXPECT_DOUBLE_EQ(p.hazardWarning.soundMaxDelay, 5.0);
         }},
        {"cutscene names keep their defaults unless given",
         R"(<cutscenes><default><scenes black="FadeToBlack"/></default></cutscenes>)",
         [](const ParameterList& p) {
             EXPECT_EQ(p.cutsceneScenes.black, "FadeToBlack");
             EXPECT_EQ(p.cutsceneScenes.npcFace, "ShowNPCFace");
             EXPECT_TRUE(p.cutsceneScenes.processed && p.cutscenes.processed);
         }},
    };
    CheckSections(cases);
}

TEST_F(ParameterListTest, SectionsWithReadersOfTheirOwnFollowTheirOwnRules) {
    const SectionCase cases[] = {
        {"player flight: present elements give their fixed defaults",
         R"(<playerflight><input><throttle button="2"/><controller/></input><sound fullstop="stop"/>
            <aimassist angle="90"/></playerflight>)",
         [](const ParameterList& p) {
             const PlayerFlightParameters& f = p.playerFlight;
             EXPECT_FLOAT_EQ(f.throttleButtonStep, 2.0f);
             EXPECT_FLOAT_EQ(f.throttleMouseWheelStep, 0.0f);
             EXPECT_FLOAT_EQ(f.throttleJoystickMouseFactor, 0.0f);
             EXPECT_FLOAT_EQ(f.throttleScaleMin, 0.1f);   // no "scale" element
             EXPECT_EQ(f.controllerExponent, 0u);
             EXPECT_EQ(f.fullStopSound, ZynLib::SimpleHashString("stop"));
             EXPECT_TRUE(f.fullForwardSound.IsEmpty());
             EXPECT_NEAR(f.aimAssistCone, 0.0f, 1e-6f);
         }},
        {"player flight: an aim assist without angle is 15 degrees", R"(<playerflight><aimassist/></playerflight>)",
         [](const ParameterList& p) {
             EXPECT_NEAR(p.playerFlight.aimAssistCone, 0.9659258f, 1e-6f);
             EXPECT_EQ(p.playerFlight.controllerExponent, 1u);
         }},
        {"helmet motion: vectors replaced whole, velocities in either spelling",
         R"(<playerhelmet><flight><input><linear x="1" y="2"><roll z="3"/></linear></input><maxangles x="0.5"/>
            <minvel><position x="1"/><rotation yaw="90" pitch="180" roll="-90"/></minvel>
            <maxvel><linear x="2"/><angular rx="180"/></maxvel></flight></playerhelmet>)",
         [](const ParameterList& p) {
             const HelmetMotionParameters& h = p.playerHelmet.flight;
             const auto expectVector = [](const Math::Vector3& v, float x, float y, float z) {
                 EXPECT_NEAR(v.x, x, 1e-5f);
                 EXPECT_NEAR(v.y, y, 1e-5f);
                 EXPECT_NEAR(v.z, z, 1e-5f);
             };
             expectVector(h.linearGain, 1.0f, 2.0f, 0.0f);
             expectVector(h.linearRollGain, 0.0f, 0.0f, 3.0f);
             expectVector(h.maxAngles, 0.5f, 0.0f, 0.0f);
             expectVector(h.minLinearSpeed, 1.0f, 0.0f, 0.0f);
             expectVector(h.minAngularSpeed, -3.1415927f, 1.5707963f, 1.5707963f);
             expectVector(h.linearResponse, 2.0f, 0.0f, 0.0f);
             expectVector(h.angularResponse, 3.1415927f, 0.0f, 0.0f);
             expectVector(p.playerHelmet.firstPerson.linearGain, 0.0f, 0.0f, 0.0f);
         }},
        {"beam oscillations are scaled by the period",
         R"(<combat><beam period="2"><oscillation pitch="1" yaw="3"/><oscillation yaw="5"/></beam></combat>)",
         [](const ParameterList& p) {
             EXPECT_EQ(p.combat.beamOscillations,
                       (std::vector<std::array<float, 2>>{{2.0f, 6.0f}, {0.0f, 10.0f}}));
         }},
        {"a beam without period gives zero oscillations; fixed defaults of present elements",
         R"(<combat><beam><oscillation pitch="4" yaw="4"/></beam><proximitytrigger maxdistance="80"/></combat>)",
         [](const ParameterList& p) {
             EXPECT_EQ(p.combat.beamOscillations, (std::vector<std::array<float, 2>>{{0.0f, 0.0f}}));
             EXPECT_FLOAT_EQ(p.combat.proximityTriggerMaxDistance, 80.0f);
             EXPECT_FLOAT_EQ(p.combat.proximityTriggerMinDistance, 0.0f);
             EXPECT_DOUBLE_EQ(p.combat.travelDriveStabilityResetTime, 12.0);
         }},
        {"space flight: clamped steering, highway minimum from the old maximum",
         R"(<spaceflight maxspeed="9000"><steeringcurve flightassistdisabled="1.7"/><localhighway/></spaceflight>)",
         [](const ParameterList& p) {
             EXPECT_FLOAT_EQ(p.spaceFlight.steeringFlightAssistDisabled, 1.0f);
             EXPECT_FLOAT_EQ(p.spaceFlight.localHighwayMinSpeed, 12000.0f);
             EXPECT_FLOAT_EQ(p.spaceFlight.maxSpeed, 9000.0f);
         }},
        {"physics: angles in degrees, curves read",
         R"(<physics friction="0.3"><maxspeed angular="180"/><collisiondamage>
            <hull default="2"><point position="0" value="1"/></hull></collisiondamage></physics>)",
         [](const ParameterList& p) {
             EXPECT_NEAR(p.physics.maxAngularSpeed, 3.14159f, 1e-4f);
             EXPECT_FLOAT_EQ(p.physics.spinningSpeed, 1.4f);
             EXPECT_FLOAT_EQ(p.physics.friction, 0.3f);
             EXPECT_EQ(p.physics.collisionDamageHull.GetPoints().size(), 1u);
             EXPECT_FLOAT_EQ(p.physics.collisionDamageHull.GetDefaultValue(), 2.0f);
         }},
        {"engine: a glow without scale zeroes it",
         R"(<engine><glow max="3"/><vortex><rotation max="90"/></vortex></engine>)",
         [](const ParameterList& p) {
             EXPECT_FLOAT_EQ(p.engine.glowMax, 3.0f);
             EXPECT_FLOAT_EQ(p.engine.glowScale, 0.0f);
             EXPECT_NEAR(p.engine.vortexRotationMax, 1.5707963f, 1e-5f);
         }},
        {"loot magnet: squared range, classes by name, the later size wins whole",
         R"(<lootmagnet range="30" sound="pling"><size classes="ship_s nosuchclass" range="10" force="5"/>
            <size classes="ship_s" maxspeed="7"/></lootmagnet>)",
         [](const ParameterList& p) {
             EXPECT_EQ(p.lootMagnet.defaultSetting, (LootMagnetSetting{900.0f, 50000.0f, 100.0f}));
             ASSERT_EQ(p.lootMagnet.byClass.size(), 1u);
             EXPECT_EQ(p.lootMagnet.byClass.begin()->second, (LootMagnetSetting{10000.0f, 50000.0f, 7.0f}));
             EXPECT_EQ(p.lootMagnet.sound, ZynLib::SimpleHashString("pling"));
         }},
        {"loadout: unset quantity and quality follow the loadout's level", R"(<loadout level="0.7"/>)",
         [](const ParameterList& p) {
             EXPECT_FLOAT_EQ(p.loadout.level, 0.7f);
             EXPECT_FLOAT_EQ(p.loadout.variation, -1.0f);
             EXPECT_FLOAT_EQ(p.loadout.quantityLevel, 0.7f);
             EXPECT_FLOAT_EQ(p.loadout.qualityLevel, 0.7f);
             EXPECT_FLOAT_EQ(p.loadout.qualityVariation, -1.0f);
             EXPECT_FLOAT_EQ(p.loadout.ammoChance, 0.9f);
         }},
    };
    CheckSections(cases);
}

TEST_F(ParameterListTest, AIFlightSkillTableIsRebuiltAndFormationsPassToBetterPilots) {
    ParameterList list;
    list.LoadFromFile(WriteSections("<missions/>"), 0);
    EXPECT_TRUE(list.aiFlight.skills.empty());   // no section: no level has an entry

    TestLog::Capture log;
    list.LoadFromFile(WriteSections(R"(<aiflight><skills>
        <skill level="6" reactiontime="9"><formations><formation shape="circle"/></formations></skill>
        <skill reactiontime="0.7"><strafespeed factor="2" min="100" max="300"/></skill>
        <skill level="3"><formations><formation shape=" vshape ;x"/><formation shape="nosuchshape"/></formations></skill>
        <skill level="2"><formations><formation shape="eagle"/></formations></skill>
        <skill level="4"><formations><formation shape="eagle"/></formations></skill>
        </skills></aiflight>)"),
                      0);
    EXPECT_TRUE(log.Heard("Too high entity skill level referenced in ai flight parameters: 6, maximum is 5"));
    const auto& skills = list.aiFlight.skills;
    ASSERT_EQ(skills.size(), 6u);
    EXPECT_FLOAT_EQ(skills[0].reactionTime, 0.7f);
    EXPECT_EQ(skills[0].strafeSpeed, (FactorRange{2.0f, 100.0f, 300.0f}));
    EXPECT_TRUE(skills[2].formationShapes == std::vector<U::FormationShape>{U::FormationShape::Eagle});
    const std::vector<U::FormationShape> atFive{U::FormationShape::VShape, U::FormationShape::None,
                                                U::FormationShape::Eagle, U::FormationShape::Eagle};
    EXPECT_TRUE(skills[5].formationShapes == atFive);
    EXPECT_EQ(list.GetFormationSkillLevel(int32_t(U::FormationShape::Eagle)), 2);
    EXPECT_EQ(list.GetFormationSkillLevel(int32_t(U::FormationShape::VShape)), 3);
    EXPECT_EQ(list.GetFormationSkillLevel(int32_t(U::FormationShape::Circle)), 0);

    // Without "skills" the table still has its six default entries.
    list.LoadFromFile(WriteSections("<aiflight/>"), 0);
    ASSERT_EQ(list.aiFlight.skills.size(), 6u);
    EXPECT_TRUE(list.aiFlight.skills[5].formationShapes.empty());
}

TEST_F(ParameterListTest, FormationsWithoutAShapeNameAreNoShape) {
    ParameterList list;
    list.LoadFromFile(WriteSections(R"(<aiflight><skills><skill level="5"><formations>
        <formation/><formation shape=" ; "/><formation shape="eagle"/>
        </formations></skill></skills></aiflight>)"),
                      0);
    ASSERT_EQ(list.aiFlight.skills.size(), 6u);
    EXPECT_TRUE(list.aiFlight.skills[5].formationShapes ==
                (std::vector<U::FormationShape>{U::FormationShape::None, U::FormationShape::None,
                                                U::FormationShape::Eagle}));
}

TEST_F(ParameterListTest, AIFlightAnglesAndReturnTime) {
    struct Case {
        const char* returnTime;
        float stored;
        bool reported;
    } cases[] = {{"0", 1.0f, true}, {"0.00005", 1.0f, true}, {"-2", -2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returnTime);
        TestLog::Capture log;
        ParameterList list;
        list.LoadFromFile(WriteSections(std::string(R"(<aiflight><masstraffic returntime=")") + c.returnTime +
                                        R"("/><angles startboost="20"/><steering><angular end="60"/></steering>
                                        </aiflight>)"),
                          0);
        EXPECT_FLOAT_EQ(list.aiFlight.massTrafficReturnTime, c.stored);
        EXPECT_EQ(log.Heard("Mass traffic return time defined in ai flight parameters must never be 0!"), c.reported);
        EXPECT_NEAR(list.aiFlight.startBoost.radians, 0.34906584f, 1e-6f);
        EXPECT_NEAR(list.aiFlight.startBoost.cosine, 0.9396926f, 1e-6f);
        EXPECT_NEAR(list.aiFlight.startTravel.radians, 0.2617994f, 1e-6f);   // omitted: 15 degrees
        EXPECT_FLOAT_EQ(list.aiFlight.steeringAngularStartCosine, 1.0f);
        EXPECT_NEAR(list.aiFlight.steeringAngularEndCosine, 0.5f, 1e-6f);
    }
}

TEST_F(ParameterListTest, WorkforceLimitsAreCheckedAfterReadingAndReported) {
    struct Case {
        const char* growth;
        const char* message;   // null: none expected
        std::function<void(const WorkforceParameters&)> check;
    } cases[] = {
        {R"(<population step="250" limit="1000000"/>)", nullptr,
         [](const WorkforceParameters& w) { EXPECT_EQ(w.populationLimitSteps, 4000u); }},
        {R"(<population step="0"/>)", "Workforce parameter population > step must be a positive value, defaulting to 1",
         [](const WorkforceParameters& w) {
             EXPECT_EQ(w.populationStep, 1u);
             EXPECT_EQ(w.populationLimitSteps, 10000000000u);
         }},
        {R"(<population step="0x10" limit="0"/>)",
         "Workforce parameter population > limit must be a positive value, defaulting to population > step = 16",
         [](const WorkforceParameters& w) { EXPECT_EQ(w.populationLimitSteps, 1u); }},
        {R"(<capacity max="-5" min="-1" limit="0"/>)",
         "Workforce parameter capacity > max must not be a negative value, defaulting to 0%",
         [](const WorkforceParameters& w) {
             EXPECT_FLOAT_EQ(w.capacityMax, 0.0f);
             EXPECT_EQ(w.capacityMin, 0);
             EXPECT_EQ(w.capacityLimit, 1);
             EXPECT_FLOAT_EQ(w.populationMax, 1000.0f);
         }},
        {R"(<population max="-1"/>)", "Workforce parameter population > max must not be a negative value, defaulting to 0%",
         [](const WorkforceParameters& w) {
             EXPECT_FLOAT_EQ(w.populationMax, 0.0f);
             EXPECT_EQ(w.populationStep, 1000000u);
             EXPECT_EQ(w.populationLimitSteps, 10000u);   // the built-in limit over the step
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.growth);
        TestLog::Capture log;
        ParameterList list;
        list.LoadFromFile(WriteSections(std::string("<workforce><growth rate=\"4\">") + c.growth + "</growth></workforce>"), 0);
        EXPECT_FLOAT_EQ(list.workforce.growthRate, 4.0f);
        if (c.message)
            EXPECT_TRUE(log.Heard(c.message));
        else
            EXPECT_TRUE(Errors(log).empty());
        c.check(list.workforce);
    }
}

TEST_F(ParameterListTest, ProductionCheckAndLowAttentionCombatKeepWhatTheFileLeavesOut) {
    ParameterList list;
    list.LoadFromFile(WriteSections(R"(
        <productioncheck reportintermediates="1"><time><warning><low product="600"/></warning>
          <trigger><flag nonviable="100"/></trigger><buildshortage factor="0.4"/></time>
          <threshold resource="0.1"/></productioncheck>
        <lowattentioncombat><attack hitchance="0.5" turretfirechance="0.25"/><defence dodgedelay="2" maxspeed="300"/>
        </lowattentioncombat>)"),
                      0);
    const ProductionCheckParameters& check = list.productionCheck;
    EXPECT_TRUE(check.reportIntermediates);
    EXPECT_DOUBLE_EQ(check.warningLowProduct, 600.0);
    EXPECT_DOUBLE_EQ(check.warningLowResource, 6000.0);
    EXPECT_DOUBLE_EQ(check.triggerFlagNonviable, 100.0);
    EXPECT_DOUBLE_EQ(check.triggerTransportSpecial, 12000.0);
    EXPECT_FLOAT_EQ(check.buildShortageFactor, 0.4f);
    EXPECT_DOUBLE_EQ(check.buildShortageMin, 7200.0);
    EXPECT_FLOAT_EQ(check.thresholdResource, 0.1f);
    EXPECT_FLOAT_EQ(check.thresholdProduct, 0.05f);
    const LowAttentionCombatParameters& fight = list.lowAttentionCombat;
    EXPECT_FLOAT_EQ(fight.hitChance, 0.5f);
    EXPECT_FLOAT_EQ(fight.turretFireChance, 0.25f);
    EXPECT_FLOAT_EQ(fight.missMultiplier, 0.3f);
    EXPECT_DOUBLE_EQ(fight.dodgeDelay, 2.0);
    EXPECT_FLOAT_EQ(fight.maxSpeed, 300.0f);
    EXPECT_FLOAT_EQ(fight.droneDamageAmount, 200000.0f);
}

TEST_F(ParameterListTest, MissileTagsAreSortedSetsOfTheTagNames) {
    const bool ownsTagNames = ZynLib::HashedNameMap::GetInstance() == nullptr;
    ParameterList list;
    list.LoadFromFile(WriteSections(R"(<combat><missile><tags>
        <guided><tag id="missile_guided_test missile_heavy_test"/><tag id="missile_guided_test"/></guided>
        <torpedo><tag/></torpedo></tags></missile></combat>)"),
                      0);
    ZynLib::HashedNameMap* names = ZynLib::HashedNameMap::GetInstance();
    ASSERT_NE(names, nullptr);
    ZynLib::NameIdList expected;
    ZynLib::HashedNameMap::InsertSorted(expected, names->Find("missile_guided_test"));
    ZynLib::HashedNameMap::InsertSorted(expected, names->Find("missile_heavy_test"));
    EXPECT_TRUE(std::equal(list.combat.guidedMissileTags.begin(), list.combat.guidedMissileTags.end(),
                           expected.begin(), expected.end()));
    EXPECT_TRUE(list.combat.torpedoTags.empty());
    EXPECT_TRUE(list.combat.dumbfireMissileTags.empty());
    if (ownsTagNames)
        ZynLib::HashedNameMap::Destroy();
}

TEST_F(ParameterListTest, InputCurvesAreReadAndAnEmptyInputDropsOnlyTheAnalogCurve) {
    ParameterList list;
    list.LoadFromFile(WriteSections(R"(<input><controllermouse><acceleration threshold="0.2"><speedcurve>
        <digital default="3"><point position="1" value="2"/><point position="0" value="1"/></digital>
        <analog><point position="0" value="5"/></analog>
        </speedcurve></acceleration></controllermouse></input>)"),
                      0);
    const auto& digital = list.input.controllerMouseDigitalSpeed.GetPoints();
    ASSERT_EQ(digital.size(), 2u);
    EXPECT_FLOAT_EQ(digital[0].x, 0.0f);
    EXPECT_FLOAT_EQ(list.input.controllerMouseDigitalSpeed.GetDefaultValue(), 3.0f);
    EXPECT_FLOAT_EQ(list.input.controllerMouseDigitalSpeed.Evaluate(0.5f), 1.5f);
    EXPECT_EQ(list.input.controllerMouseAnalogSpeed.GetPoints().size(), 1u);
    EXPECT_FLOAT_EQ(list.input.controllerMouseThreshold, 0.2f);

    // A second phase-0 read of the same file must give the same curves, not doubled ones.
    list.LoadFromFile(WriteSections(R"(<input><controllermouse><acceleration><speedcurve>
        <digital><point position="0" value="1"/></digital></speedcurve></acceleration></controllermouse></input>)"),
                      0);
    EXPECT_EQ(list.input.controllerMouseDigitalSpeed.GetPoints().size(), 1u);
    EXPECT_TRUE(list.input.controllerMouseAnalogSpeed.GetPoints().empty());
}

TEST_F(ParameterListTest, InputSectionStartsFromItsDefaultsAndClampsTheThreshold) {
    ParameterList list;
    list.LoadFromFile(WriteSections(R"(<tug speedscale="0.5"/>)"), 0);
    EXPECT_TRUE(list.input.processed);
    EXPECT_FLOAT_EQ(list.input.controllerMouseThreshold, 0.0f);
    EXPECT_TRUE(list.input.controllerMouseDigitalSpeed.GetPoints().empty());
    EXPECT_FLOAT_EQ(list.input.controllerMouseAnalogSpeed.GetDefaultValue(), 0.0f);

    // The threshold is a stick deflection: read values are held to [0, 1].
    struct Case { const char* threshold; float expected; } cases[] = {
        {"-0.5", 0.0f}, {"0.35", 0.35f}, {"4", 1.0f}, {"fast", 0.0f},
    };
    for (const auto& c : cases) {
        list.LoadFromFile(WriteSections(std::string(R"(<input><controllermouse><acceleration threshold=")") +
                                        c.threshold + R"("/></controllermouse></input>)"),
                          0);
        EXPECT_FLOAT_EQ(list.input.controllerMouseThreshold, c.expected) << c.threshold;
    }
}

TEST_F(ParameterListTest, SkillLevelsGrowBothListsAndTooHighLevelsAreReportedButKept) {
    ParameterList list;
    list.LoadFromFile(WriteSections(R"(<aicombat><skills>
        <skill level="0" reactiontime="0.2"/><other level="2" reactiontime="9"/>
        <skill level="3" reactiontime="0.5"/></skills></aicombat>)"),
                      0);
    EXPECT_EQ(list.aiCombat.reactionTimes, (std::vector<float>{0.2f, 1.0f, 1.0f, 0.5f}));
    EXPECT_EQ(list.aiCombat.skillFactors, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 1.1f, 1.15f}));

    TestLog::Capture log;
    list.LoadFromFile(WriteSections(R"(<aicombat><skills><skill level="7"/><skill reactiontime="0.4"/>
        <skill level="4000000000" reactiontime="3"/></skills></aicombat>)"),
                      0);
    // A level beyond any skill value is reported and dropped instead of growing the lists.
    EXPECT_TRUE(log.Heard("ai combat parameters: 4000000000, maximum is 5"));
    EXPECT_TRUE(log.Heard("Too high entity skill level referenced in ai combat parameters: 7, maximum is 5"));
    ASSERT_EQ(list.aiCombat.reactionTimes.size(), 8u);
    EXPECT_FLOAT_EQ(list.aiCombat.reactionTimes[7], 0.0f);   // no reaction time: 0
    EXPECT_FLOAT_EQ(list.aiCombat.reactionTimes[0], 0.4f);   // no level: level 0
    EXPECT_FLOAT_EQ(list.aiCombat.reactionTimes[3], 1.0f);
    EXPECT_EQ(list.aiCombat.skillFactors.size(), 8u);
    EXPECT_FLOAT_EQ(list.aiCombat.skillFactors[6], 1.0f);
}

TEST_F(ParameterListTest, PhaseZeroResetsWhatAnEarlierLoadChanged) {
    ParameterList list;
    list.LoadFromFile(WriteSections(R"(<tug distance="5"/><economy><scrap buffer="1"/></economy>)"), 0);
    list.LoadFromFile(WriteSections(R"(<economy><scrap buffer="1"/></economy>)"), 1);
    ASSERT_FLOAT_EQ(list.tug.distance, 5.0f);
    list.playerFirstPersonGuidance.color = GlowColor(1, 2);

    list.LoadFromFile(WriteSections("<missions/>"), 0);
    EXPECT_FLOAT_EQ(list.tug.distance, 1000.0f);
    EXPECT_EQ(list.economy.scrapBuffer, 2000);
    EXPECT_TRUE(list.economy.logSettings.entries.empty());
    // The guidance block is not the reset's to touch.
    EXPECT_EQ(list.playerFirstPersonGuidance.color, GlowColor(1, 2));

    // Twice is the same as once.
    list.Reset();
    list.Reset();
    ParameterList fresh;
    EXPECT_FLOAT_EQ(list.tug.distance, fresh.tug.distance);
    EXPECT_EQ(list.aiCombat.skillFactors, fresh.aiCombat.skillFactors);
    EXPECT_FALSE(list.missions.processed);
}

TEST_F(ParameterListTest, EconomyLogSettingsStartFromTheirDefaultsOnEveryLoad) {
    ParameterList list;
    // Never read: every log counts as not enabled, with the default ages.
    const U::EconomyLogSetting& unread = list.economy.logSettings.Get(U::LogType::Money);
    EXPECT_FALSE(unread.enabled);
    EXPECT_DOUBLE_EQ(unread.maxAge, 604800.0);

    list.LoadFromFile(WriteSections(R"(<economy>
        <prices><rounding up="1"/><product factor="12"/><builder fee="99999999999999999"/></prices>
        <logging checkinterval="10">
          <category type="money" enabled="true" max="-5" updaterange="20"><condense enabled="false" step="60" start="-1"/></category>
          <category type="nonsense" enabled="true"/>
          <category type="trade"/>
        </logging></economy>)"),
                      1);
    const U::EconomyLogSettings& logs = list.economy.logSettings;
    ASSERT_EQ(logs.entries.size(), 5u);
    EXPECT_DOUBLE_EQ(logs.checkInterval, 60.0);
    const U::EconomyLogSetting& money = logs.Get(U::LogType::Money);
    EXPECT_TRUE(money.enabled);
    EXPECT_TRUE(money.condense);   // from the category's "enabled", as the format has it
    EXPECT_DOUBLE_EQ(money.maxAge, 0.0);
    EXPECT_DOUBLE_EQ(money.updateRange, 20.0);
    EXPECT_DOUBLE_EQ(money.condenseStep, 300.0);
    EXPECT_DOUBLE_EQ(money.condenseStart, 0.0);
    EXPECT_FALSE(logs.Get(U::LogType::Trade).enabled);
    EXPECT_DOUBLE_EQ(logs.Get(U::LogType::Cargo).condenseStart, 86400.0);
    EXPECT_TRUE(list.economy.roundPricesUp);
    EXPECT_EQ(list.economy.productPriceFactor, 1200);
    // An amount too large for hundredths saturates instead of wrapping.
    EXPECT_EQ(list.economy.builderFee, std::numeric_limits<int64_t>::max() / 100 * 100);
    list.LoadFromFile(WriteSections(R"(<economy><prices><builder fee="3"/></prices></economy>)"), 1);
    EXPECT_EQ(list.economy.builderFee, 300);

    // A second phase 1 starts the logs afresh but keeps the other values of the first;
    // "rounding" without "up" clears the flag, "product" without "factor" keeps the amount.
    list.LoadFromFile(WriteSections(R"(<economy><prices><rounding/><product/></prices></economy>)"), 1);
    EXPECT_FALSE(logs.Get(U::LogType::Money).enabled);
    EXPECT_EQ(logs.entries.size(), 5u);
    EXPECT_FALSE(list.economy.roundPricesUp);
    EXPECT_EQ(list.economy.productPriceFactor, 1200);
    EXPECT_EQ(list.economy.builderFee, 300);
}

TEST_F(ParameterListTest, ColourDefaultsComeFromTheColourMap) {
    ZynLib::ColorMappingTable colors;
    ZynLib::ColorMappingEntry* outline = colors.Insert(ZynLib::HashString("highlight_target_outline")).first;
    outline->color = 0xFF102030u;
    outline->glow = 7;
    ZynLib::ColorMappingEntry* arrow = colors.Insert(ZynLib::HashString("external_view_target_arrow")).first;
    arrow->color = 0xFF00FF00u;

    {
        // Without a colour map every colour is the marker colour, silently.
        TestLog::Capture log;
        ParameterList list;
        EXPECT_EQ(list.highlight.targetOutline, GlowColor(0x99FF00FFu, 0));
        EXPECT_TRUE(Errors(log).empty());
    }

    ParameterList::SetColorMap(&colors);
    TestLog::Capture log;
    ParameterList list;
    for (const GlowColor& c : {list.highlight.targetOutline, list.highlight.targetFill,
                               list.highlight.environmentObjectOutline, list.highlight.environmentObjectFill})
        EXPECT_EQ(c, GlowColor(0xFF102030u, 7));
    EXPECT_EQ(list.playerCamera.targetArrowColor, GlowColor(0xFF00FF00u, 0));
    // An id the map lacks: the marker colour and the colour map's message.
    EXPECT_EQ(list.longRangeScan.goodColor, GlowColor(0x99FF00FFu, 0));
    EXPECT_TRUE(
        log.Heard("ColorMap::GetGlowColor(): Color mapping with id 'longrangescan_good' does not exist."));
    // The mining map colours never come from the map.
    EXPECT_EQ(list.mining.mineralMapColor, GlowColor(0x99FF00FFu, 0));

    // A reset reads the colour map as it is then.
    outline->color = 0xFF405060u;
    list.Reset();
    EXPECT_EQ(list.highlight.targetFill, GlowColor(0xFF405060u, 7));
}

TEST_F(ParameterListTest, BrokenFilesAreReportedAndApplyNothing) {
    struct Case {
        const char* what;
        const char* text;   // null: no file at all
        const char* message;
    } cases[] = {
        {"missing file", nullptr, "does not exist, skipping!"},
        {"truncated file", "<parameters><tug distance=\"5\"/><missions", "ParameterList::LoadFromFile(): Error loading from XML file"},
        {"no element at all", "<!-- nothing here -->", "ParameterList::LoadFromFile(): Error loading from XML file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterList list;
        list.tug.distance = 5.0f;
        list.economy.scrapBuffer = 1;
        const std::string name = c.text ? WriteLibrary(c.text) : "parameters_absent";
        TestLog::Capture log;
        list.LoadFromFile(name, 1);
        EXPECT_TRUE(log.Heard(c.message));
        EXPECT_EQ(list.economy.scrapBuffer, 1);
        EXPECT_FALSE(list.economy.processed);
        // Phase 0 has reset before the failure and applies nothing either.
        list.LoadFromFile(name, 0);
        EXPECT_FLOAT_EQ(list.tug.distance, 1000.0f);
        EXPECT_FALSE(list.tug.processed);
    }
    if (HasFailure())
        return;

    TestLog::Capture log;
    ParameterList list;
    list.LoadFromFile(WriteSections("<tug/>"), 3);
    EXPECT_TRUE(log.Heard("ParameterList::LoadFromFile(): Invalid phase 3"));
}

TEST_F(ParameterListTest, ADiffRootIsRefusedWhenTheWholeDocumentIsRead) {
    // The validation switch makes the XML manager read whole documents.
    XMLManager::Get()->SetValidationEnabled(true);
    const std::string name = WriteLibrary(R"(<diff><tug distance="5"/></diff>)");
    TestLog::Capture log;
    ParameterList list;
    list.LoadFromFile(name, 0);
    EXPECT_TRUE(log.Heard("ParameterList::LoadFromFile(): Ignoring root node 'diff' in XML file"));
    EXPECT_FLOAT_EQ(list.tug.distance, 1000.0f);
}

TEST_F(ParameterListTest, UnknownNamesAreReportedAndIgnored) {
    TestLog::Capture log;
    ParameterList list;
    list.LoadFromFile(WriteSections(R"(<tug distance="7" wobble="3"/>)"), 0);
    EXPECT_FLOAT_EQ(list.tug.distance, 7.0f);
    EXPECT_TRUE(log.Heard("\"wobble\" is not recognized in lookup ParametersXML"));
}

TEST_F(ParameterListTest, TheBundledLibraryLoadsCleanInAllThreePhases) {
    std::ifstream bundled(std::string(VESK_CONTENT_DIR) + "/libraries/parameters.xml", std::ios::binary);
    ASSERT_TRUE(bundled) << "content/libraries/parameters.xml is missing";
    std::stringstream text;
    text << bundled.rdbuf();
    TestFiles::WriteFile((tree_->root / fs::path("game/libraries/parameters.xml")).string(), text.str());

    const bool ownsTagNames = ZynLib::HashedNameMap::GetInstance() == nullptr;
    TestLog::Capture log;
    ParameterList list;
    for (int phase = 0; phase < 3; ++phase)
        list.LoadFromFile("parameters", phase);
    if (ownsTagNames)
        ZynLib::HashedNameMap::Destroy();
    EXPECT_TRUE(Errors(log).empty()) << Errors(log).front();
    EXPECT_EQ(list.aiCombat.reactionTimes.size(), 6u);
    EXPECT_EQ(list.economy.logSettings.entries.size(), 5u);
    EXPECT_TRUE(list.economy.logSettings.Get(U::LogType::Money).enabled);
    EXPECT_FLOAT_EQ(list.playerFirstPersonGeometry.scale, 1.0f);
    EXPECT_TRUE(list.holomap.processed && list.playerFirstPerson.processed && list.prestige.processed);
}

TEST_F(ParameterListTest, TheDatabaseSetUpSetsThePrefixesAndOwnsTheOneList) {
    U::CreateGameDatabases();
    EXPECT_EQ(U::GetLibraryFolder(), "libraries\\");
    EXPECT_EQ(U::GetIndexFolder(), "index\\");
    EXPECT_EQ(U::GetIndexEntryPrefix(), "");
    ParameterList* list = ParameterList::GetInstance();
    ASSERT_NE(list, nullptr);
    EXPECT_FLOAT_EQ(list->tug.distance, 1000.0f);

    // A second set-up keeps what exists and its content.
    list->tug.distance = 3.0f;
    U::CreateGameDatabases();
    EXPECT_EQ(ParameterList::GetInstance(), list);
    EXPECT_FLOAT_EQ(ParameterList::GetInstance()->tug.distance, 3.0f);

    U::DestroyGameDatabases();
    EXPECT_EQ(ParameterList::GetInstance(), nullptr);
    U::DestroyGameDatabases();   // nothing left to destroy
}

}  // namespace
