// data/parameterlist.cpp
#include "data/parameterlist.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>

#include "data/gamedatabases.h"
#include "data/parameterfields.h"
#include "data/parameterlistxml.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/text/numbertext.h"

namespace Key = U::ParametersKey;
namespace Read = U::ParameterRead;
using Node = U::ParametersXMLNode;
using U::kParameterKeep;
using U::kParameterNoLimit;
using U::ParameterField;
namespace ParameterFields = U::ParameterFields;

GlowColor::GlowColor(std::string_view id, const ZynLib::ColorMappingTable* colorMap) {
    const uint64_t hash = ZynLib::FNV1Hash32(id);
    if (!colorMap || hash == ZynLib::kEmptyNameHash)
        return;
    if (const ZynLib::ColorMappingEntry* entry = colorMap->Find(hash)) {
        color = entry->color;
        glow = entry->glow;
        return;
    }
    const std::string text(id);
    Debug::Error("ColorMap::GetGlowColor(): Color mapping with id '%s' does not exist.", text.c_str());
}

namespace U {

const EconomyLogSetting& EconomyLogSettings::Get(LogType type) const {
    static const EconomyLogSetting defaults;
    const size_t index = static_cast<size_t>(type);
    return index < entries.size() ? entries[index] : defaults;
}

namespace {

using Tables::Row;
using F = FormationShape;
constexpr ZynLib::LookupKeySource kFormationShapeRows[] = {
    Row("", F::None), Row("dummy", F::Dummy), Row("randomshape", F::RandomShape),
    Row("rotatingcircle", F::RotatingCircle), Row("distance", F::Distance), Row("singlefile", F::SingleFile),
    Row("circle", F::Circle), Row("halfcircle", F::HalfCircle), Row("invpointguard", F::InvPointGuard),
    Row("pointguard", F::PointGuard), Row("vshape", F::VShape), Row("invvshape", F::InvVShape),
    Row("cross", F::Cross), Row("crossback", F::CrossBack), Row("crossforward", F::CrossForward),
    Row("xshape", F::XShape), Row("xshapeforward", F::XShapeForward), Row("xshapeback", F::XShapeBack),
    Row("triangle", F::Triangle), Row("lineabreast", F::LineAbreast), Row("lineastern", F::LineAstern),
    Row("wshape", F::WShape), Row("eagle", F::Eagle), Row("twin", F::Twin), Row("vulcan", F::Vulcan),
    Row("dartvertical", F::DartVertical), Row("darthorizontal", F::DartHorizontal), Row("echelon", F::Echelon),
    {"", int32_t(FormationShapeCount)},   // end record
};

}  // namespace

const FormationShapeTable& GetFormationShapeTable() {
    static const FormationShapeTable table("FormationShape", FormationShape::None, "", kFormationShapeRows);
    return table;
}

}  // namespace U

namespace {

constexpr uint32_t kMaxSkillLevel = 5;
constexpr uint32_t kMaxSkillValue = 15;   // NPC skills run from 0 to 15
constexpr float kRadiansPerDegree = 0.017453292f;

Math::Vector3 ReadVector(const Node& node, int32_t x, int32_t y, int32_t z) {
    return {Read::Float(node, x, 0.0f), Read::Float(node, y, 0.0f), Read::Float(node, z, 0.0f)};
}

// "minvel" and "maxvel": a linear and an angular part, each with an older spelling.
void ReadVelocities(const Node* node, Math::Vector3& linear, Math::Vector3& angular) {
    if (!node)
        return;
    if (const Node* part = Read::Child(node, Key::Linear))
        linear = ReadVector(*part, Key::AxisX, Key::AxisY, Key::AxisZ);
    else if (const Node* position = Read::Child(node, Key::Position))
        linear = ReadVector(*position, Key::AxisX, Key::AxisY, Key::AxisZ);
    if (const Node* part = Read::Child(node, Key::Angular)) {
        const Math::Vector3 degrees = ReadVector(*part, Key::Rx, Key::Ry, Key::Rz);
        angular = {degrees.x * kRadiansPerDegree, degrees.y * kRadiansPerDegree, degrees.z * kRadiansPerDegree};
    } else if (const Node* rotation = Read::Child(node, Key::Rotation)) {
        const Math::Vector3 degrees = ReadVector(*rotation, Key::Yaw, Key::Pitch, Key::Roll);
        angular = {-degrees.y * kRadiansPerDegree, degrees.x * kRadiansPerDegree, -degrees.z * kRadiansPerDegree};
    }
}

void ReadPlayerHelmet(PlayerHelmetParameters& block, const Node& section) {
    if (const Node* flight = Read::Child(&section, Key::Flight))
        block.flight.Read(*flight);
    if (const Node* firstPerson = Read::Child(&section, Key::Firstperson))
        block.firstPerson.Read(*firstPerson);
}

void ReadPlayerFlight(PlayerFlightParameters& block, const Node& section) {
    // The curves go with any "playerflight" element; a file without them wants none.
    block.controllerCurve.Clear();
    block.mouseCurve.Clear();
    if (const Node* input = Read::Child(&section, Key::Input)) {
        if (const Node* controller = Read::Child(input, Key::Controller)) {
            if (const Node* curve = Read::Child(controller, Key::Curve))
                Read::Curve(*curve, block.controllerCurve);
            block.controllerExponent = Read::Unsigned(*controller, Key::Exponent, 0);
        }
        if (const Node* curve = Read::Child(Read::Child(input, Key::Mouse), Key::Curve))
            Read::Curve(*curve, block.mouseCurve);
        if (const Node* throttle = Read::Child(input, Key::Throttle)) {
            block.throttleButtonStep = Read::Float(*throttle, Key::Button, 0.0f);
            block.throttleMouseWheelStep = Read::Float(*throttle, Key::Mousewheel, 0.0f);
            block.throttleJoystickMouseFactor = Read::Float(*throttle, Key::Jpmfactor, 0.0f);
            if (const Node* sticky = Read::Child(throttle, Key::Sticky)) {
                block.stickyThrottleTime = Read::Double(*sticky, Key::Time, 0.0);
                block.stickyThrottleThreshold = Read::Float(*sticky, Key::Threshold, 0.0f);
            }
            if (const Node* scale = Read::Child(throttle, Key::Scale)) {
                block.throttleScaleMin = Read::Float(*scale, Key::Min, 0.0f);
                block.throttleScaleMax = Read::Float(*scale, Key::Max, 0.0f);
            }
        }
        if (const Node* yawIntoRoll = Read::Child(input, Key::Yawintoroll)) {
            if (const Node* initial = Read::Child(yawIntoRoll, Key::Initial)) {
                block.yawIntoRollInitialStart = Read::Double(*initial, Key::Start, 0.0);
                block.yawIntoRollInitialEnd = Read::Double(*initial, Key::End, 0.0);
            }
            if (const Node* low = Read::Child(yawIntoRoll, Key::Low)) {
                block.yawIntoRollLowStart = Read::Float(*low, Key::Start, 0.0f);
                block.yawIntoRollLowEnd = Read::Float(*low, Key::End, 0.0f);
            }
        }
    }
    if (const Node* sound = Read::Child(&section, Key::Sound)) {
        block.fullForwardSound = Read::Key(*sound, Key::Fullforward);
        block.fullStopSound = Read::Key(*sound, Key::Fullstop);
        block.fullReverseSound = Read::Key(*sound, Key::Fullreverse);
        block.cannotBoostSound = Read::Key(*sound, Key::Cannotboost);
        block.flightAssistDisabledSound = Read::Key(*sound, Key::Flightassistdisabled);
        block.flightAssistEnabledSound = Read::Key(*sound, Key::Flightassistenabled);
        if (const Node* wall = Read::Child(sound, Key::Wall)) {
            block.wallSoundFadeIn = Read::Float(*wall, Key::Fadein, block.wallSoundFadeIn);
            block.wallSoundFadeOut = Read::Float(*wall, Key::Fadeout, block.wallSoundFadeOut);
        }
    }
    if (const Node* aimAssist = Read::Child(&section, Key::Aimassist))
        block.aimAssistCone = std::cos(Read::Float(*aimAssist, Key::Angle, 15.0f) * kRadiansPerDegree);
    if (const Node* reference = Read::Child(&section, Key::Refobject))
        block.referenceObjectMinSize = Read::Float(*reference, Key::Minsize, block.referenceObjectMinSize);
}

constexpr float kDegreesPerRadian = 57.295776f;
constexpr size_t kAIFlightSkillLevels = 6;

void ReadFactorRange(const Node* node, FactorRange& range) {
    if (!node)
        return;
    range.factor = Read::Float(*node, Key::Factor, range.factor);
    range.min = Read::Float(*node, Key::Min, range.min);
    range.max = Read::Float(*node, Key::Max, range.max);
}

// A missing name, or one that is no shape, gives 0.
U::FormationShape ReadFormationShape(const Node& formation) {
    const std::string_view name = Read::Token(formation, Key::Shape);
    // A missing or blank name is a view without text, which must not reach the table's
    // byte comparison.
    return name.empty() ? U::FormationShape::None : U::GetFormationShapeTable().FindValue(name);
}

void ReadAngle(const Node& node, int32_t key, AngleCosine& angle) {
    angle.radians = Read::Float(node, key, angle.radians * kDegreesPerRadian) * kRadiansPerDegree;
    angle.cosine = std::cos(angle.radians);
}

void ReadAIFlight(AIFlightParameters& block, const Node& section) {
    // Never carries entries over from an earlier load.
    block.skills.assign(kAIFlightSkillLevels, AIFlightSkillEntry{});
    if (const Node* skills = Read::Child(&section, Key::Skills)) {
        for (const Node& skill : skills->FindChildren(Key::Skill)) {
            const uint32_t level = Read::Unsigned(skill, Key::Level, 0);
            if (level >= kAIFlightSkillLevels) {
                Debug::Error("Too high entity skill level referenced in ai flight parameters: %u, maximum is %u", level,
                             uint32_t(kAIFlightSkillLevels - 1));
                continue;
            }
            AIFlightSkillEntry& entry = block.skills[level];
            entry.reactionTime = Read::Float(skill, Key::Reactiontime, entry.reactionTime);
            ReadFactorRange(Read::Child(&skill, Key::Strafespeed), entry.strafeSpeed);
            ReadFactorRange(Read::Child(&skill, Key::Strafeacc), entry.strafeAcceleration);
            ReadFactorRange(Read::Child(&skill, Key::Steeringspeed), entry.steeringSpeed);
            ReadFactorRange(Read::Child(&skill, Key::Steeringacc), entry.steeringAcceleration);
            if (const Node* formations = Read::Child(&skill, Key::Formations)) {
                // A shape a pilot may fly stays allowed for every better pilot.
                for (const Node& formation : formations->FindChildren(Key::Formation)) {
                    const U::FormationShape shape = ReadFormationShape(formation);
                    for (size_t higher = level; higher < kAIFlightSkillLevels; ++higher)
                        block.skills[higher].formationShapes.push_back(shape);
                }
            }
        }
    }
    if (const Node* steering = Read::Child(&section, Key::Steering)) {
        if (const Node* linear = Read::Child(steering, Key::Linear)) {
            block.steeringLinearStart = Read::Float(*linear, Key::Start, block.steeringLinearStart);
            block.steeringLinearEnd = Read::Float(*linear, Key::End, block.steeringLinearEnd);
        }
        if (const Node* angular = Read::Child(steering, Key::Angular)) {
            block.steeringAngularStartCosine = std::cos(Read::Float(*angular, Key::Start, 0.0f) * kRadiansPerDegree);
            block.steeringAngularEndCosine = std::cos(Read::Float(*angular, Key::End, 0.0f) * kRadiansPerDegree);
        }
    }
    if (const Node* spline = Read::Child(&section, Key::Spline)) {
        if (const Node* lookahead = Read::Child(spline, Key::Lookahead)) {
            block.splineLookaheadFactor = Read::Float(*lookahead, Key::Factor, block.splineLookaheadFactor);
            block.splineLookaheadMin = Read::Float(*lookahead, Key::Min, block.splineLookaheadMin);
            block.splineLookaheadMax = Read::Float(*lookahead, Key::Max, block.splineLookaheadMax);
        }
        block.splineTurnRadius = Read::Float(*spline, Key::Turnradius, block.splineTurnRadius);
        block.splineMaxTurnRadius = Read::Float(*spline, Key::Maxturnradius, block.splineMaxTurnRadius);
        block.splineRotationAccelerationFactor =
            Read::Float(*spline, Key::Rotaccfactor, block.splineRotationAccelerationFactor);
        if (const Node* collision = Read::Child(spline, Key::Collision))
            block.splineCollisionTumble = Read::Double(*collision, Key::Tumble, block.splineCollisionTumble);
    }
    if (const Node* avoidance = Read::Child(&section, Key::Collisionavoidance)) {
        if (const Node* separation = Read::Child(avoidance, Key::Separation)) {
            block.separationMaxDistanceFactor =
                Read::Float(*separation, Key::Maxdistancefactor, block.separationMaxDistanceFactor);
            block.separationDecayFactor = Read::Float(*separation, Key::Decayfactor, block.separationDecayFactor);
        }
        if (const Node* objects = Read::Child(avoidance, Key::Objectavoidance)) {
            block.objectAvoidanceRadiusFactor =
                Read::Float(*objects, Key::Radiusfactor, block.objectAvoidanceRadiusFactor);
            block.objectAvoidanceDistanceFactor =
                Read::Float(*objects, Key::Distancefactor, block.objectAvoidanceDistanceFactor);
            block.objectAvoidanceThrustFactor =
                Read::Float(*objects, Key::Thrustfactor, block.objectAvoidanceThrustFactor);
        }
    }
    if (const Node* mobile = Read::Child(Read::Child(&section, Key::Linear), Key::Mobiletarget)) {
        block.mobileTargetInterval = Read::Float(*mobile, Key::Interval, block.mobileTargetInterval);
        block.mobileTargetTurnRadius = Read::Float(*mobile, Key::Turnradius, block.mobileTargetTurnRadius);
    }
    if (const Node* highway = Read::Child(&section, Key::Highway))
        block.highwayExitTime = Read::Float(*highway, Key::Exittime, block.highwayExitTime);
    if (const Node* traffic = Read::Child(&section, Key::Masstraffic)) {
        block.massTrafficReturnTime = Read::Float(*traffic, Key::Returntime, block.massTrafficReturnTime);
        if (std::fabs(block.massTrafficReturnTime) < 0.0001f) {
            Debug::Error("Mass traffic return time defined in ai flight parameters must never be 0! Setting to a "
                         "nonzero fallback value");
            block.massTrafficReturnTime = 1.0f;
        }
    }
    if (const Node* angles = Read::Child(&section, Key::Angles)) {
        ReadAngle(*angles, Key::Startboost, block.startBoost);
        ReadAngle(*angles, Key::Stopboost, block.stopBoost);
        ReadAngle(*angles, Key::Starttravel, block.startTravel);
        ReadAngle(*angles, Key::Stoptravel, block.stopTravel);
    }
}

void ReadAICombat(AICombatParameters& block, const Node& section) {
    if (const Node* skills = Read::Child(&section, Key::Skills)) {
        for (const Node& skill : skills->FindChildren(Key::Skill)) {
            uint32_t level = 0;
            if (Read::Text(skill, Key::Level)) {
                level = Read::Unsigned(skill, Key::Level, 0);
                if (level > kMaxSkillLevel)
                    Debug::Error("Too high entity skill level referenced in ai combat parameters: %u, maximum is %u",
                                 level, kMaxSkillLevel);
                // Stored all the same, but only as far as a skill value could ever reach: a
                // mistyped level of billions must not make the lists grow without end.
                if (level > kMaxSkillValue)
                    continue;
                if (block.reactionTimes.size() <= level)
                    block.reactionTimes.resize(size_t(level) + 1, 1.0f);
                if (block.skillFactors.size() <= level)
                    block.skillFactors.resize(size_t(level) + 1, 1.0f);
            } else {
                if (block.reactionTimes.empty())
                    block.reactionTimes.assign(1, 1.0f);
                if (block.skillFactors.empty())
                    block.skillFactors.assign(1, 1.0f);
            }
            block.reactionTimes[level] = Read::Float(skill, Key::Reactiontime, 0.0f);
        }
    }
    if (const Node* run = Read::Child(&section, Key::Attackrun)) {
        block.attackRunDistance = Read::Float(*run, Key::Distance, block.attackRunDistance);
        block.attackRunMaxSpeed = Read::Float(*run, Key::Maxspeed, block.attackRunMaxSpeed);
        block.attackRunSpeedFactor = Read::Float(*run, Key::Speedfactor, block.attackRunSpeedFactor);
    }
    if (const Node* weapon = Read::Child(&section, Key::Weapon)) {
        block.maxAimRangeFactor = Read::Float(*weapon, Key::Maxaimrangefactor, block.maxAimRangeFactor);
        block.fastCharge = Read::Double(*weapon, Key::Fastcharge, block.fastCharge);
        block.maxShotRangeFactor = Read::Float(*weapon, Key::Maxshotrangefactor, block.maxShotRangeFactor);
        block.maxExtraShotRange = Read::Float(*weapon, Key::Maxextrashotrange, block.maxExtraShotRange);
    }
    if (const Node* mad = Read::Child(&section, Key::Madscore)) {
        block.madScoreDecayRate = std::max(0.0f, Read::Float(*mad, Key::Decayrate, block.madScoreDecayRate));
        block.madScoreDecayDelay = std::max(0.0, Read::Double(*mad, Key::Decaydelay, block.madScoreDecayDelay));
    }
    if (const Node* missile = Read::Child(&section, Key::Missile))
        block.missileOverkillHitFactor =
            std::max(0.01f, Read::Float(*missile, Key::Overkillhitfactor, block.missileOverkillHitFactor));
}

// The lists of the combat section; its single values are in kCombatFields.
void ReadCombatLists(CombatParameters& block, const Node& section) {
    if (const Node* beam = Read::Child(&section, Key::Beam)) {
        // Appended, not replaced: the reset of phase 0 empties the list.
        const float period = Read::Float(*beam, Key::Period, 0.0f);
        for (const Node& oscillation : beam->FindChildren(Key::Oscillation))
            block.beamOscillations.push_back({Read::Float(oscillation, Key::Pitch, 0.0f) * period,
                                              Read::Float(oscillation, Key::Yaw, 0.0f) * period});
    }
    if (const Node* tags = Read::Child(Read::Child(&section, Key::Missile), Key::Tags)) {
        // Added to, not replaced: the reset of phase 0 empties the sets.
        const std::pair<int32_t, ZynLib::NameIdList*> kinds[] = {{Key::Dumbfire, &block.dumbfireMissileTags},
                                                                 {Key::Guided, &block.guidedMissileTags},
                                                                 {Key::Torpedo, &block.torpedoTags}};
        for (const auto& [key, set] : kinds)
            if (const Node* kind = Read::Child(tags, key))
                for (const Node& tag : kind->FindChildren(Key::Tag))
                    ZynLib::HashedNameMap::Create()->ParseIdList(*set, Read::String(tag, Key::Id, std::string()));
    }
}

void ReadSpaceFlight(SpaceFlightParameters& block, const Node& section) {
    if (const Node* local = Read::Child(&section, Key::Localhighway)) {
        // Defaults to the maximum speed as it stands before this file's value is read.
        block.localHighwayMinSpeed = Read::Float(*local, Key::Minspeed, block.maxSpeed);
        block.localHighwayMaxSpeed = Read::Float(*local, Key::Maxspeed, block.localHighwayMaxSpeed);
        block.localHighwayHoverDistance = Read::Float(*local, Key::Hoverdistance, block.localHighwayHoverDistance);
        block.localHighwayDecelerationScale =
            Read::Float(*local, Key::Decelerationscale, block.localHighwayDecelerationScale);
        block.localHighwayMaxDecelerationDuration =
            Read::Double(*local, Key::Maxdecelduration, block.localHighwayMaxDecelerationDuration);
    }
    if (const Node* super = Read::Child(&section, Key::Superhighway))
        block.superHighwayExitSpeed = Read::Float(*super, Key::Exitspeed, block.superHighwayExitSpeed);
    if (const Node* unpowered = Read::Child(&section, Key::Unpowered)) {
        block.unpoweredAcceleration = Read::Float(*unpowered, Key::Acceleration, block.unpoweredAcceleration);
        block.unpoweredMaxSpeedFactor = Read::Float(*unpowered, Key::Maxspeedfactor, block.unpoweredMaxSpeedFactor);
        block.unpoweredDecelerationScale =
            Read::Float(*unpowered, Key::Decelerationscale, block.unpoweredDecelerationScale);
    }
    if (const Node* mod = Read::Child(&section, Key::Equipmentmod))
        block.equipmentModFactor = Read::Float(*mod, Key::Factor, block.equipmentModFactor);
    if (const Node* steering = Read::Child(&section, Key::Steeringcurve))
        block.steeringFlightAssistDisabled = std::clamp(
            Read::Float(*steering, Key::Flightassistdisabled, block.steeringFlightAssistDisabled), 0.0f, 1.0f);
    block.maxSpeed = Read::Float(section, Key::Maxspeed, block.maxSpeed);
    block.strafeSpeedLimit = Read::Float(section, Key::Strafespeedlimit, block.strafeSpeedLimit);
    block.strafeAccelerationLimit = Read::Float(section, Key::Strafeacclimit, block.strafeAccelerationLimit);
}

// Absent attributes give the built-in setting, never an earlier value.
LootMagnetSetting ReadLootMagnetSetting(const Node& node) {
    const LootMagnetSetting defaults;
    const float range = Read::Float(node, Key::Range, 100.0f);
    return {range * range, Read::Float(node, Key::Force, defaults.force),
            Read::Float(node, Key::Maxspeed, defaults.maxSpeed)};
}

void ReadLootMagnet(LootMagnetParameters& block, const Node& section) {
    block.defaultSetting = ReadLootMagnetSetting(section);
    const U::ComponentClassTable& classTable = U::GetComponentClassTable();
    for (const Node& size : section.FindChildren(Key::Size)) {
        std::set<U::ComponentClassID> classes;
        const char* names = Read::Text(size, Key::Classes);
        ZynLib::StringTokenizer tokens(names ? names : "", ' ', true);
        for (std::string_view name; tokens.Next(name);) {
            const U::ComponentClassID id = classTable.FindValue(name);
            if (id != classTable.GetInvalidValue())
                classes.insert(id);
        }
        const LootMagnetSetting setting = ReadLootMagnetSetting(size);
        for (const U::ComponentClassID id : classes)
            block.byClass[id] = setting;
    }
    block.sound = Read::Key(section, Key::Sound);
}

constexpr bool IsUnset(float value) { return value > -1.0001f && value < -0.9999f; }

// After the fields: a quantity or quality value the file leaves unset follows the
// section's own level or variation.
void FinishLoadout(LoadoutParameters& block, const Node&) {
    for (float* level : {&block.quantityLevel, &block.qualityLevel})
        if (IsUnset(*level))
            *level = block.level;
    for (float* variation : {&block.quantityVariation, &block.qualityVariation})
        if (IsUnset(*variation))
            *variation = block.variation;
}

void ReadWorkforce(WorkforceParameters& block, const Node& section) {
    if (const Node* sustain = Read::Child(&section, Key::Sustain)) {
        block.sustainMin = Read::Unsigned(*sustain, Key::Min, block.sustainMin);
        block.sustainRange = Read::Unsigned(*sustain, Key::Range, block.sustainRange);
    }
    if (const Node* update = Read::Child(&section, Key::Update)) {
        block.updateInterval = Read::Double(*update, Key::Interval, block.updateInterval);
        block.updateVariation = Read::Double(*update, Key::Variation, block.updateVariation);
    }
    if (const Node* bonus = Read::Child(&section, Key::Bonus))
        block.bonusDuration = Read::Double(*bonus, Key::Duration, block.bonusDuration);
    const Node* growth = Read::Child(&section, Key::Growth);
    if (!growth)
        return;
    block.growthInterval = Read::Double(*growth, Key::Interval, block.growthInterval);
    block.growthRate = Read::Float(*growth, Key::Rate, block.growthRate);
    // Each check runs on the value after reading, so an element without the attribute checks
    // the value it keeps.
    if (const Node* population = Read::Child(growth, Key::Population)) {
        block.populationMax = Read::Float(*population, Key::Max, block.populationMax);
        if (block.populationMax < 0.0f) {
            Debug::Error("Workforce parameter population > max must not be a negative value, defaulting to 0%%");
            block.populationMax = 0.0f;
        }
        block.populationStep = Read::LargeUnsigned(*population, Key::Step, block.populationStep);
        if (block.populationStep == 0) {
            Debug::Error("Workforce parameter population > step must be a positive value, defaulting to 1");
            block.populationStep = 1;
        }
        const uint64_t limit = Read::LargeUnsigned(*population, Key::Limit, 10000000000ull);
        if (limit == 0) {
            Debug::Error("Workforce parameter population > limit must be a positive value, defaulting to population "
                         "> step = %lld",
                         static_cast<long long>(block.populationStep));
            block.populationLimitSteps = 1;
        } else {
            block.populationLimitSteps = limit / block.populationStep;
        }
    }
    if (const Node* capacity = Read::Child(growth, Key::Capacity)) {
        block.capacityMax = Read::Float(*capacity, Key::Max, block.capacityMax);
        if (block.capacityMax < 0.0f) {
            Debug::Error("Workforce parameter capacity > max must not be a negative value, defaulting to 0%%");
            block.capacityMax = 0.0f;
        }
        block.capacityMin = Read::Int(*capacity, Key::Min, block.capacityMin);
        if (block.capacityMin < 0) {
            Debug::Error("Workforce parameter capacity > min must not be a negative value, defaulting to 0");
            block.capacityMin = 0;
        }
        block.capacityLimit = Read::Int(*capacity, Key::Limit, block.capacityLimit);
        if (block.capacityLimit < 1) {
            Debug::Error("Workforce parameter capacity > limit must be a positive value, defaulting to 1");
            block.capacityLimit = 1;
        }
    }
}

void ReadTug(TugParameters& block, const Node& section) {
    block.speedScale = Read::Float(section, Key::Speedscale, block.speedScale);
    block.highwaySpeedScale = Read::Float(section, Key::Highwayspeedscale, block.highwaySpeedScale);
    block.accelerationScale = Read::Float(section, Key::Accelerationscale, block.accelerationScale);
    block.decelerationScale = Read::Float(section, Key::Decelerationscale, block.decelerationScale);
    block.distance = Read::Float(section, Key::Distance, block.distance);
    const float width = Read::Float(section, Key::Maxwidth, block.maxSize[0]);
    block.maxSize[0] = width;
    block.maxSize[1] = width;
    block.maxSize[2] = Read::Float(section, Key::Maxlength, block.maxSize[2]);
}

// Credits in the file, hundredths in the game: an absent attribute keeps the current
// amount cut to whole credits.
int64_t ReadCredits(const Node& node, int32_t key, int64_t current) {
    // Saturated: an amount beyond what hundredths can hold must not wrap into a negative price.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 100;
    return std::clamp(Read::LargeInt(node, key, current / 100), -kLimit, kLimit) * 100;
}

void ReadEconomy(EconomyParameters& block, const Node& section) {
    if (const Node* prices = Read::Child(&section, Key::Prices)) {
        if (const Node* rounding = Read::Child(prices, Key::Rounding))
            block.roundPricesUp = Read::Bool(*rounding, Key::Up, false);
        if (const Node* build = Read::Child(prices, Key::Build)) {
            block.buildPriceMin = Read::Double(*build, Key::Min, block.buildPriceMin);
            block.shipSaleFactor = Read::Float(*build, Key::Shipsalefactor, block.shipSaleFactor);
        }
        if (const Node* resource = Read::Child(prices, Key::Resource)) {
            block.resourcePriceMin = Read::Double(*resource, Key::Min, block.resourcePriceMin);
            block.resourcePriceMax = Read::Double(*resource, Key::Max, block.resourcePriceMax);
            block.resourcePriceInsufficient =
                Read::Double(*resource, Key::Insufficient, block.resourcePriceInsufficient);
        }
        if (const Node* product = Read::Child(prices, Key::Product))
            block.productPriceFactor = ReadCredits(*product, Key::Factor, block.productPriceFactor);
        if (const Node* builder = Read::Child(prices, Key::Builder))
            block.builderFee = ReadCredits(*builder, Key::Fee, block.builderFee);
    }
    // The ware entries of "storage", "illegalwares" and "scrap" need the ware library and
    // are read once it exists.
    if (const Node* storage = Read::Child(&section, Key::Storage)) {
        block.storageMax = Read::Double(*storage, Key::Max, block.storageMax);
        block.storageWorkforce = Read::Double(*storage, Key::Workforce, block.storageWorkforce);
        block.storageNormalize = Read::Double(*storage, Key::Normalize, block.storageNormalize);
        block.storageFactor = Read::Float(*storage, Key::Factor, block.storageFactor);
    }
    if (const Node* build = Read::Child(&section, Key::Buildstorage)) {
        block.buildStorageInterval = Read::Double(*build, Key::Interval, block.buildStorageInterval);
        block.buildStorageMinVolume = Read::Int(*build, Key::Minvolume, block.buildStorageMinVolume);
        block.buildStorageStart = Read::Int(*build, Key::Start, block.buildStorageStart);
        block.buildStoragePercentage = Read::Int(*build, Key::Percentage, block.buildStoragePercentage);
    }
    if (const Node* reservation = Read::Child(&section, Key::Reservation)) {
        block.reservationPlayer = Read::Double(*reservation, Key::Player, block.reservationPlayer);
        block.reservationTrade = Read::Double(*reservation, Key::Trade, block.reservationTrade);
    }
    if (const Node* subscriptions = Read::Child(&section, Key::Subscriptiondurations)) {
        block.subscriptionBaseDuration = Read::Double(*subscriptions, Key::Base, block.subscriptionBaseDuration);
        block.subscriptionTradeCompletedDuration =
            Read::Double(*subscriptions, Key::Tradecompleted, block.subscriptionTradeCompletedDuration);
    }
    if (const Node* illegal = Read::Child(&section, Key::Illegalwares)) {
        block.illegalWarePriceModifier = Read::Float(*illegal, Key::Pricemodifier, block.illegalWarePriceModifier);
        block.illegalWareWorkforceInfluence =
            Read::Float(*illegal, Key::Workforceinfluence, block.illegalWareWorkforceInfluence);
    }
    if (const Node* critical = Read::Child(&section, Key::Criticalwarelog))
        block.criticalWareLogAbortedBuildDrain =
            std::max(0.0, Read::Double(*critical, Key::Abortedbuilddrain, block.criticalWareLogAbortedBuildDrain));

    // Every load of the section starts the logs from their defaults, "logging" or not.
    U::EconomyLogSettings& logs = block.logSettings;
    logs.entries.assign(U::LogTypeTable::Count, U::EconomyLogSetting{});
    if (const Node* logging = Read::Child(&section, Key::Logging)) {
        logs.checkInterval = std::max(60.0, Read::Double(*logging, Key::Checkinterval, logs.checkInterval));
        for (const Node& category : logging->FindChildren(Key::Category)) {
            const char* typeName = Read::Text(category, Key::Type);
            const U::LogType type = typeName ? U::GetLogTypeTable().FindValue(typeName) : U::LogType::Invalid;
            if (type == U::LogType::Invalid)
                continue;
            U::EconomyLogSetting& log = logs.entries[size_t(type)];
            log.enabled = Read::Bool(category, Key::Enabled, log.enabled);
            log.updateRange = std::max(0.0, Read::Double(category, Key::Updaterange, log.updateRange));
            log.maxAge = std::max(0.0, Read::Double(category, Key::Max, log.maxAge));
            if (const Node* condense = Read::Child(&category, Key::Condense)) {
                // The flag comes from the category's own "enabled", as the file format has it.
                log.condense = Read::Bool(category, Key::Enabled, log.condense);
                log.condenseStart = std::max(0.0, Read::Double(*condense, Key::Start, log.condenseStart));
                log.condenseStep = std::max(300.0, Read::Double(*condense, Key::Step, log.condenseStep));
            }
        }
    }
    if (const Node* limits = Read::Child(&section, Key::Modulelimits)) {
        static constexpr int32_t kModuleKinds[] = {Key::Production, Key::Build,   Key::Storage,    Key::Habitation,
                                                   Key::Defence,    Key::Comm,    Key::Dock,       Key::Pier,
                                                   Key::Other,      Key::Venture, Key::Welfare,    Key::Processing,
                                                   Key::Radar};
        static_assert(std::size(kModuleKinds) == std::tuple_size_v<decltype(block.moduleLimits)>);
        for (size_t i = 0; i < std::size(kModuleKinds); ++i)
            block.moduleLimits[i] = Read::Int(*limits, kModuleKinds[i], block.moduleLimits[i]);
    }
    if (const Node* scrap = Read::Child(&section, Key::Scrap))
        block.scrapBuffer = Read::Int(*scrap, Key::Buffer, block.scrapBuffer);
}

// The sections described as field tables: one line per value gives its place in the
// file, its member, its reset value, the value a present element without the attribute
// gives, and its limits. A new value of such a section costs one line here.
template <typename Block>
using Fields = ParameterField<Block>;
constexpr double Keep = kParameterKeep;
constexpr double Open = kParameterNoLimit;

const Fields<ScanLevelParameters> kScanLevelFields[] = {
    {{Key::Legal}, Key::Max, &ScanLevelParameters::legalMax, 2, 0},
};

const Fields<DamageStateParameters> kDamageStateFields[] = {
    {{Key::High}, Key::Defaultpercent, &DamageStateParameters::highDefaultPercent, 0, 10},
    {{Key::Medium}, Key::Fraction, &DamageStateParameters::mediumFraction, 0, 0.3f},
    {{Key::Low}, Key::Fraction, &DamageStateParameters::lowFraction, 0, 0.6f},
};

const Fields<HazardWarningParameters> kHazardWarningFields[] = {
    {{}, Key::Distance, &HazardWarningParameters::distance, 0, 0},
    {{Key::Sound}, Key::Ref, &HazardWarningParameters::sound, 0},
    {{Key::Sound}, Key::Mindelay, &HazardWarningParameters::soundMinDelay, 0.5, 0.5},
    {{Key::Sound}, Key::Maxdelay, &HazardWarningParameters::soundMaxDelay, 5.0, 5.0},
};

const Fields<NavigationParameters> kNavigationFields[] = {
    {{Key::Travelspeed}, Key::Space, &NavigationParameters::travelSpeedSpace, 100, Keep, 0.1f},
    {{Key::Travelspeed}, Key::Highway, &NavigationParameters::travelSpeedHighway, 0.5, Keep, 0.1f},
    {{Key::Travelcost}, Key::Gate, &NavigationParameters::travelCostGate, 0},
    {{Key::Spacereservation}, Key::Maxduration, &NavigationParameters::spaceReservationMaxDuration, 1800},
};

const Fields<RenderParameters> kRenderFields[] = {
    {{Key::Weaponglow}, Key::Max, &RenderParameters::weaponGlowMax, 1, 0},
};

const Fields<JobsParameters> kJobsFields[] = {
    {{Key::Factor}, Key::Galaxy, &JobsParameters::factorGalaxy, 1},
    {{Key::Factor}, Key::Maxgalaxy, &JobsParameters::factorMaxGalaxy, 1},
    {{Key::Factor}, Key::Cluster, &JobsParameters::factorCluster, 1},
    {{Key::Factor}, Key::Sector, &JobsParameters::factorSector, 1},
    {{Key::Factor}, Key::Zone, &JobsParameters::factorZone, 1},
    {{Key::Factor}, Key::Station, &JobsParameters::factorStation, 1},
    {{Key::Cleanup}, Key::Maxfactor, &JobsParameters::cleanupMaxFactor, 1.5f},
    {{Key::Cleanup}, Key::Minage, &JobsParameters::cleanupMinAge, 10800},
};

const Fields<StorageParameters> kStorageFields[] = {
    {{}, Key::Base, &StorageParameters::base, 10000000},
};

const Fields<GodParameters> kGodFields[] = {
    {{Key::Factor}, Key::Object, &GodParameters::factorObject, 1},
    {{Key::Factor}, Key::Production, &GodParameters::factorProduction, 1},
    {{Key::Factor}, Key::Station, &GodParameters::factorStation, 1},
    {{Key::Factor}, Key::Ship, &GodParameters::factorShip, 1},
};

// The controller mouse's pointer: below the threshold a movement starts anew, and the
// speed follows the stick curve or, while a digital direction is held, the digital one.
const Fields<InputParameters> kInputFields[] = {
    {{Key::Controllermouse, Key::Acceleration}, Key::Threshold, &InputParameters::controllerMouseThreshold, 0, Keep,
     0, 1},
    {{Key::Controllermouse, Key::Acceleration, Key::Speedcurve, Key::Digital}, 0,
     &InputParameters::controllerMouseDigitalSpeed, 0},
    {{Key::Controllermouse, Key::Acceleration, Key::Speedcurve, Key::Analog}, 0,
     &InputParameters::controllerMouseAnalogSpeed, 0},
};

const Fields<EquipmentModParameters> kEquipmentModFields[] = {
    {{}, Key::Chance, &EquipmentModParameters::chance, 0.01f},
    {{}, Key::Additional, &EquipmentModParameters::additional, 0.05f},
    {{}, Key::Quality, &EquipmentModParameters::quality, 0.2f},
    {{}, Key::Drop, &EquipmentModParameters::drop, 0.75f},
    {{}, Key::Recovery, &EquipmentModParameters::recovery, 0.5f},
};

const Fields<VoiceParameters> kVoiceFields[] = {
    {{Key::Nearby}, Key::Range, &VoiceParameters::nearbyRange, 20},
    {{Key::Comm}, Key::Delay, &VoiceParameters::commDelay, 0.4},
    {{Key::Backgroundcomm}, Key::Range, &VoiceParameters::backgroundCommRange, 0},
    {{Key::Backgroundcomm, Key::Minvolume}, Key::Factor, &VoiceParameters::backgroundCommMinVolumeFactor, 0.25f},
    {{Key::Backgroundcomm, Key::Minvolume}, Key::Distance, &VoiceParameters::backgroundCommMinVolumeDistance, 0},
};

const Fields<ShieldImpactParameters> kShieldImpactFields[] = {
    {{}, Key::Maxdistance, &ShieldImpactParameters::maxDistance, 1},
    {{}, Key::Relativedistance, &ShieldImpactParameters::relativeDistance, 1},
    {{}, Key::Minpercentage, &ShieldImpactParameters::minPercentage, 1},
};

const Fields<MissionsParameters> kMissionsFields[] = {
    {{}, Key::Limit, &MissionsParameters::limit, 10},
    {{}, Key::Limitenabled, &MissionsParameters::limitEnabled, 0},
};

const Fields<OrdersParameters> kOrdersFields[] = {
    {{Key::Loop, Key::Skill}, Key::Limit, &OrdersParameters::loopSkillLimit, 3},
    {{Key::Failures}, Key::Playeronly, &OrdersParameters::failuresPlayerOnly, 1},
    {{Key::Failures}, Key::Queuemax, &OrdersParameters::failuresQueueMax, 5, Keep, -Open, 100},
};

const Fields<EnemyWarningParameters> kEnemyWarningFields[] = {
    {{Key::Nearby}, Key::Default, &EnemyWarningParameters::nearbyDefault, "", true},
    {{Key::Attack}, Key::Default, &EnemyWarningParameters::attackDefault, "", true},
};

const Fields<PresentationParameters> kPresentationFields[] = {
    {{}, Key::Npcship, &PresentationParameters::npcShip, ""},
    {{}, Key::Npcconnection, &PresentationParameters::npcConnection, ""},
};

// The cutscenes the game plays by default.
const Fields<CutsceneSceneParameters> kCutsceneSceneFields[] = {
    {{Key::Default, Key::Scenes}, Key::Npcface, &CutsceneSceneParameters::npcFace, "ShowNPCFace"},
    {{Key::Default, Key::Scenes}, Key::Npcdummy, &CutsceneSceneParameters::npcDummy, "ShowPilot"},
    {{Key::Default, Key::Scenes}, Key::Hqtank, &CutsceneSceneParameters::hqTank, "ShowCharacterMaelan"},
    {{Key::Default, Key::Scenes}, Key::Darktank, &CutsceneSceneParameters::darkTank, "ShowCharacterMaelanDark"},
    {{Key::Default, Key::Scenes}, Key::Black, &CutsceneSceneParameters::black, "ShowCharacterBlack"},
};

const Fields<HudParameters> kHudFields[] = {
    {{Key::Target, Key::Repeat}, Key::Sound, &HudParameters::targetRepeatSound, 0},
    {{Key::Target, Key::Repeat}, Key::Timeout, &HudParameters::targetRepeatTimeout, 15},
};

// The body part comes from a component template and the placement from the offset reader;
// both arrive with the component model. The scale needs neither.
const Fields<FirstPersonGeometryParameters> kFirstPersonGeometryFields[] = {
    {{Key::Direction}, Key::Scale, &FirstPersonGeometryParameters::scale, 0, 0},
};

const Fields<PhysicsParameters> kPhysicsFields[] = {
    {{Key::Planetcollision}, Key::Warning, &PhysicsParameters::planetCollisionWarning, 0, 0},
    {{Key::Planetcollision}, Key::Kill, &PhysicsParameters::planetCollisionKill, 0, 0},
    {{Key::Collisiondamage}, Key::Minimpulse, &PhysicsParameters::collisionMinImpulse, 0},
    {{Key::Collisiondamage, Key::Hull}, 0, &PhysicsParameters::collisionDamageHull, 0},
    {{Key::Collisiondamage, Key::Shield}, 0, &PhysicsParameters::collisionDamageShield, 0},
    {{Key::Collisiondamage, Key::Hullshield}, 0, &PhysicsParameters::collisionDamageHullShield, 0},
    {{Key::Collisiondamage, Key::Hullnoshield}, 0, &PhysicsParameters::collisionDamageHullNoShield, 0},
    {{Key::Density}, Key::Default, &PhysicsParameters::defaultDensity, 0.001f},
    {{Key::Density}, Key::Cargo, &PhysicsParameters::cargoDensity, 0},
    {{Key::Octreeobject}, Key::Minsize, &PhysicsParameters::octreeObjectMinSize, 500},
    {{Key::Smallobject}, Key::Maxsize, &PhysicsParameters::smallObjectMaxSize, 50},
    {{Key::Collisionstrength}, Key::Light, &PhysicsParameters::lightCollisionStrength, 0.5f},
    {{Key::Collisionstrength}, Key::Medium, &PhysicsParameters::mediumCollisionStrength, 1},
    {{Key::Maxspeed}, Key::Linear, &PhysicsParameters::maxLinearSpeed, 1000000},
    {{Key::Maxspeed}, Key::Angular, &PhysicsParameters::maxAngularSpeed, 12.566371f, Keep, -Open, Open,
     kRadiansPerDegree},
    {{Key::Maxspeed}, Key::Spinning, &PhysicsParameters::spinningSpeed, 1.4f},
    {{Key::Maxspeed}, Key::Despin, &PhysicsParameters::despinSpeed, 8},
    {{Key::Additionalmass}, Key::Max, &PhysicsParameters::additionalMassMax, 1},
    {{}, Key::Friction, &PhysicsParameters::friction, 0.1f},
    {{}, Key::Restitution, &PhysicsParameters::restitution, 0.1f},
    {{}, Key::Inertia, &PhysicsParameters::inertia, 1000},
};

// Every value 0 by default; a present element without an attribute gives 0 as well.
const Fields<EngineParameters> kEngineFields[] = {
    {{Key::Acceleration}, Key::Time, &EngineParameters::accelerationTime, 0, 0},
    {{Key::Align}, Key::Minspeed, &EngineParameters::alignMinSpeed, 0, 0},
    {{Key::Align}, Key::Minacctime, &EngineParameters::alignMinAccelerationTime, 0, 0},
    {{Key::Align}, Key::Minthrustdiff, &EngineParameters::alignMinThrustDifference, 0, 0},
    {{Key::Glow}, Key::Acceleration, &EngineParameters::glowAcceleration, 0, 0},
    {{Key::Glow}, Key::Velocity, &EngineParameters::glowVelocity, 0, 0},
    {{Key::Glow}, Key::Scale, &EngineParameters::glowScale, 0, 0},
    {{Key::Glow}, Key::Max, &EngineParameters::glowMax, 0, 0},
    {{Key::Jet}, Key::Acceleration, &EngineParameters::jetAcceleration, 0, 0},
    {{Key::Jet}, Key::Velocity, &EngineParameters::jetVelocity, 0, 0},
    {{Key::Jet}, Key::Scale, &EngineParameters::jetScale, 0, 0},
    {{Key::Jet}, Key::Max, &EngineParameters::jetMax, 0, 0},
    {{Key::Vortex, Key::Rotation}, Key::Min, &EngineParameters::vortexRotationMin, 0, 0, -Open, Open, kRadiansPerDegree},
    {{Key::Vortex, Key::Rotation}, Key::Max, &EngineParameters::vortexRotationMax, 0, 0, -Open, Open, kRadiansPerDegree},
    {{Key::Vortex, Key::Speed}, Key::Min, &EngineParameters::vortexSpeedMin, 0, 0},
    {{Key::Vortex, Key::Speed}, Key::Max, &EngineParameters::vortexSpeedMax, 0, 0},
};

const Fields<ProductionCheckParameters> kProductionCheckFields[] = {
    {{Key::Time, Key::Production}, Key::Min, &ProductionCheckParameters::productionMin, 7200},
    {{Key::Time, Key::Warning, Key::Low}, Key::Resource, &ProductionCheckParameters::warningLowResource, 6000},
    {{Key::Time, Key::Warning, Key::Low}, Key::Product, &ProductionCheckParameters::warningLowProduct, 1200},
    {{Key::Time, Key::Trigger, Key::Transport}, Key::General, &ProductionCheckParameters::triggerTransportGeneral, 6000},
    {{Key::Time, Key::Trigger, Key::Transport}, Key::Special, &ProductionCheckParameters::triggerTransportSpecial, 12000},
    {{Key::Time, Key::Trigger, Key::Flag}, Key::Nonviable, &ProductionCheckParameters::triggerFlagNonviable, 24000},
    {{Key::Time, Key::Buildshortage}, Key::Min, &ProductionCheckParameters::buildShortageMin, 7200},
    {{Key::Time, Key::Buildshortage}, Key::Factor, &ProductionCheckParameters::buildShortageFactor, 0.3f},
    {{Key::Time, Key::Buildshortage}, Key::Shortagefactor, &ProductionCheckParameters::buildShortageShortageFactor, 0.5f},
    {{Key::Time, Key::Buildshortage}, Key::Allocationfactor, &ProductionCheckParameters::buildShortageAllocationFactor, 0.5f},
    {{Key::Threshold}, Key::Resource, &ProductionCheckParameters::thresholdResource, 0.05f},
    {{Key::Threshold}, Key::Product, &ProductionCheckParameters::thresholdProduct, 0.05f},
    {{}, Key::Reportintermediates, &ProductionCheckParameters::reportIntermediates, 0},
};

const Fields<LowAttentionCombatParameters> kLowAttentionCombatFields[] = {
    {{Key::Attack}, Key::Hitchance, &LowAttentionCombatParameters::hitChance, 0.8f},
    {{Key::Attack}, Key::Missmultiplier, &LowAttentionCombatParameters::missMultiplier, 0.3f},
    {{Key::Attack}, Key::Firingarea, &LowAttentionCombatParameters::firingArea, 81000000},
    {{Key::Attack}, Key::Laserweaponfactor, &LowAttentionCombatParameters::laserWeaponFactor, 1},
    {{Key::Attack}, Key::Missileweaponfactor, &LowAttentionCombatParameters::missileWeaponFactor, 0.5f},
    {{Key::Attack}, Key::Turretfactor, &LowAttentionCombatParameters::turretFactor, 1},
    {{Key::Attack}, Key::Moduleturretchance, &LowAttentionCombatParameters::moduleTurretChance, 0.75f},
    {{Key::Attack}, Key::Dronebulletfactor, &LowAttentionCombatParameters::droneBulletFactor, 0.35f},
    {{Key::Attack}, Key::Dronemissilefactor, &LowAttentionCombatParameters::droneMissileFactor, 0.15f},
    {{Key::Attack}, Key::Minspeed, &LowAttentionCombatParameters::minSpeed, 100},
    {{Key::Attack}, Key::Surfaceelementchance, &LowAttentionCombatParameters::surfaceElementChance, 0.45f},
    {{Key::Attack}, Key::Surfaceelementexplosivechance, &LowAttentionCombatParameters::surfaceElementExplosiveChance, 0.45f},
    {{Key::Attack}, Key::Surfaceelementfactor, &LowAttentionCombatParameters::surfaceElementFactor, 0.7f},
    {{Key::Attack}, Key::Shieldgeneratorchance, &LowAttentionCombatParameters::shieldGeneratorChance, 0.2f},
    {{Key::Attack}, Key::Missilefirethreshold, &LowAttentionCombatParameters::missileFireThreshold, 0.3f},
    {{Key::Attack}, Key::Missilehitfactor, &LowAttentionCombatParameters::missileHitFactor, 0.3f},
    {{Key::Attack}, Key::Guidedmissilehitfactor, &LowAttentionCombatParameters::guidedMissileHitFactor, 0.8f},
    {{Key::Attack}, Key::Bullethitfactor, &LowAttentionCombatParameters::bulletHitFactor, 0.4f},
    {{Key::Attack}, Key::Beamhitfactor, &LowAttentionCombatParameters::beamHitFactor, 0.9f},
    {{Key::Attack}, Key::Flakhitfactor, &LowAttentionCombatParameters::flakHitFactor, 0.9f},
    {{Key::Attack}, Key::Turretfirechance, &LowAttentionCombatParameters::turretFireChance, 1},
    {{Key::Defence}, Key::Countermeasurefactor, &LowAttentionCombatParameters::countermeasureFactor, 0.4f},
    {{Key::Defence}, Key::Maxsize, &LowAttentionCombatParameters::maxSize, 500},
    {{Key::Defence}, Key::Sizefactor, &LowAttentionCombatParameters::sizeFactor, 0.35f},
    {{Key::Defence}, Key::Maxspeed, &LowAttentionCombatParameters::maxSpeed, 500},
    {{Key::Defence}, Key::Minspeedfactor, &LowAttentionCombatParameters::minSpeedFactor, 0.2f},
    {{Key::Defence}, Key::Maxspeedfactor, &LowAttentionCombatParameters::maxSpeedFactor, 0.6f},
    {{Key::Defence}, Key::Capshipfactor, &LowAttentionCombatParameters::capitalShipFactor, 0.7f},
    {{Key::Defence}, Key::Dronedistractionfactor, &LowAttentionCombatParameters::droneDistractionFactor, 0.02f},
    {{Key::Defence}, Key::Dronedamageamount, &LowAttentionCombatParameters::droneDamageAmount, 200000},
    {{Key::Defence}, Key::Dodgedelay, &LowAttentionCombatParameters::dodgeDelay, 0.5},
    {{Key::Defence}, Key::Lastattackdodgethreshold, &LowAttentionCombatParameters::lastAttackDodgeThreshold, 60},
};

const Fields<CombatParameters> kCombatFields[] = {
    {{Key::Heat}, Key::Coolingpenalty, &CombatParameters::heatCoolingPenalty, 0},
    {{Key::Player, Key::Autoaim}, Key::Mindistance, &CombatParameters::autoAimMinDistance, 50},
    {{Key::Player, Key::Attacker}, Key::Relevanceduration, &CombatParameters::attackerRelevanceDuration, 3},
    {{Key::Traveldrivestability}, Key::Resettime, &CombatParameters::travelDriveStabilityResetTime, 12, 0},
    {{Key::Traveldrivestability}, Key::Interrupttime, &CombatParameters::travelDriveStabilityInterruptTime, 5, 0},
    {{Key::Proximitytrigger}, Key::Mindistance, &CombatParameters::proximityTriggerMinDistance, 10, 0},
    {{Key::Proximitytrigger}, Key::Maxdistance, &CombatParameters::proximityTriggerMaxDistance, 50, 0},
    {{Key::Proximitytrigger}, Key::Radiusfactor, &CombatParameters::proximityTriggerRadiusFactor, 0.25f, 0},
    {{Key::Proximitytrigger}, Key::Sizefactor, &CombatParameters::proximityTriggerSizeFactor, 0.5f, 0},
};

// -1 stands for "unset": FinishLoadout gives such a value the section's own.
const Fields<LoadoutParameters> kLoadoutFields[] = {
    {{}, Key::Level, &LoadoutParameters::level, 0.5f, -1},
    {{}, Key::Variation, &LoadoutParameters::variation, 0.2f, -1},
    {{Key::Quantity}, Key::Level, &LoadoutParameters::quantityLevel, -1, -1},
    {{Key::Quantity}, Key::Variation, &LoadoutParameters::quantityVariation, -1, -1},
    {{Key::Quality}, Key::Level, &LoadoutParameters::qualityLevel, -1, -1},
    {{Key::Quality}, Key::Variation, &LoadoutParameters::qualityVariation, -1, -1},
    {{Key::Ammo}, Key::Chance, &LoadoutParameters::ammoChance, 0.9f},
    {{Key::Ammo}, Key::Min, &LoadoutParameters::ammoMin, 0.8f},
    {{Key::Ammo}, Key::Max, &LoadoutParameters::ammoMax, 1},
    {{}, Key::Software, &LoadoutParameters::software, 0.9f},
    {{Key::Units}, Key::Min, &LoadoutParameters::unitsMin, 0.2f},
    {{Key::Units}, Key::Max, &LoadoutParameters::unitsMax, 1},
    {{Key::Units, Key::Defence}, Key::Min, &LoadoutParameters::defenceUnitsMin, 0.2f},
    {{Key::Units, Key::Defence}, Key::Max, &LoadoutParameters::defenceUnitsMax, 0.8f},
    {{Key::Group}, Key::Chance, &LoadoutParameters::groupChance, 0.9f},
    {{Key::Group}, Key::Threshold, &LoadoutParameters::groupThreshold, 0.5f},
};

// One row of the section table: the phase that reads it, its element, its block, its
// reader (null while the section's values are still to come: its flag is set all the same)
// and, for a section described by fields, the reset that gives the fields their values.
struct SectionRow {
    int phase;
    int32_t key;
    SectionBlock& (*block)(ParameterList&);
    void (*read)(ParameterList&, const Node&);
    void (*reset)(ParameterList&) = nullptr;
};

template <auto Member>
SectionBlock& BlockOf(ParameterList& list) {
    return list.*Member;
}

template <auto Member, auto Reader>
void ReadInto(ParameterList& list, const Node& section) {
    Reader(list.*Member, section);
}

template <typename Block, size_t N>
std::span<const ParameterField<Block>> Span(const ParameterField<Block> (&table)[N]) {
    return table;
}

template <auto Member, const auto& Table>
void ReadFieldsInto(ParameterList& list, const Node& section) {
    auto& block = list.*Member;
    ParameterFields::Read(block, section, Span(Table));
}

template <auto Member, const auto& Table, auto Reader>
void ReadFieldsThen(ParameterList& list, const Node& section) {
    ReadFieldsInto<Member, Table>(list, section);
    Reader(list.*Member, section);
}

template <auto Member, const auto& Table>
void ResetFieldsOf(ParameterList& list) {
    auto& block = list.*Member;
    block = std::remove_reference_t<decltype(block)>();
    ParameterFields::Reset(block, Span(Table));
}

#define VESK_SECTION(phase, key, member) {phase, Key::key, &BlockOf<&ParameterList::member>, nullptr}
#define VESK_SECTION_READ(phase, key, member, reader) \
    {phase, Key::key, &BlockOf<&ParameterList::member>, &ReadInto<&ParameterList::member, &reader>}
// A section of fields and lists: the fields, then a reader of what no field describes.
#define VESK_SECTION_FIELDS_THEN(phase, key, member, table, reader)                                         \
    {phase, Key::key, &BlockOf<&ParameterList::member>,                                                     \
     &ReadFieldsThen<&ParameterList::member, table, &reader>, &ResetFieldsOf<&ParameterList::member, table>}
#define VESK_SECTION_FIELDS(phase, key, member, table)                                                     \
    {phase, Key::key, &BlockOf<&ParameterList::member>, &ReadFieldsInto<&ParameterList::member, table>, \
     &ResetFieldsOf<&ParameterList::member, table>}

// In the order the phases apply them.
const SectionRow kSections[] = {
    VESK_SECTION_READ(0, Playerflight, playerFlight, ReadPlayerFlight),
    VESK_SECTION_READ(0, Aiflight, aiFlight, ReadAIFlight),
    VESK_SECTION_READ(0, Aicombat, aiCombat, ReadAICombat),
    VESK_SECTION_FIELDS_THEN(0, Combat, combat, kCombatFields, ReadCombatLists),
    VESK_SECTION_READ(0, Spaceflight, spaceFlight, ReadSpaceFlight),
    VESK_SECTION(0, Playerfirstpersonguidance, playerFirstPersonGuidance),
    VESK_SECTION_READ(0, Playerhelmet, playerHelmet, ReadPlayerHelmet),
    VESK_SECTION(0, Environmentobject, environmentObject),
    VESK_SECTION(0, Highlight, highlight),
    VESK_SECTION_FIELDS(0, Scanlevel, scanLevel, kScanLevelFields),
    VESK_SECTION(0, Longrangescan, longRangeScan),
    VESK_SECTION(0, Signalleak, signalLeak),
    VESK_SECTION(0, Drop, drop),
    VESK_SECTION(0, Hintpositions, hintPositions),
    VESK_SECTION_FIELDS(0, Physics, physics, kPhysicsFields),
    VESK_SECTION(0, Bonuscontent, bonusContent),
    VESK_SECTION_FIELDS(0, Damagestate, damageState, kDamageStateFields),
    VESK_SECTION_FIELDS(0, Engine, engine, kEngineFields),
    VESK_SECTION_FIELDS(0, Hazardwarning, hazardWarning, kHazardWarningFields),
    VESK_SECTION(0, Masstraffic, massTraffic),
    VESK_SECTION_FIELDS(0, Lowattentioncombat, lowAttentionCombat, kLowAttentionCombatFields),
    VESK_SECTION_READ(0, Lootmagnet, lootMagnet, ReadLootMagnet),
    VESK_SECTION(0, Building, building),
    VESK_SECTION(0, Platformnavigation, platformNavigation),
    VESK_SECTION_FIELDS(0, Navigation, navigation, kNavigationFields),
    VESK_SECTION(0, Waypoint, waypoint),
    VESK_SECTION_FIELDS(0, Render, render, kRenderFields),
    VESK_SECTION(0, Sound, sound),
    VESK_SECTION_FIELDS(0, Jobs, jobs, kJobsFields),
    VESK_SECTION_READ(0, Workforce, workforce, ReadWorkforce),
    VESK_SECTION(0, Upgraderesources, upgradeResources),
    VESK_SECTION(0, Shipyardupgraderesources, shipyardUpgradeResources),
    VESK_SECTION(0, Wharfupgraderesources, wharfUpgradeResources),
    VESK_SECTION(0, Equipmentdockupgraderesources, equipmentDockUpgradeResources),
    VESK_SECTION(0, Shipupgraderesources, shipUpgradeResources),
    VESK_SECTION_FIELDS(0, Productioncheck, productionCheck, kProductionCheckFields),
    VESK_SECTION(0, Exclusionzones, exclusionZones),
    VESK_SECTION(0, Dronemodes, droneModes),
    VESK_SECTION(0, Weaponmodes, weaponModes),
    VESK_SECTION(0, Weaponpointer, weaponPointer),
    VESK_SECTION_FIELDS(0, Storage, storage, kStorageFields),
    VESK_SECTION_FIELDS(0, God, god, kGodFields),
    VESK_SECTION_FIELDS(0, Input, input, kInputFields),
    VESK_SECTION_FIELDS_THEN(0, Loadout, loadout, kLoadoutFields, FinishLoadout),
    VESK_SECTION_FIELDS(0, Equipmentmod, equipmentMod, kEquipmentModFields),
    VESK_SECTION_FIELDS(0, Voice, voice, kVoiceFields),
    VESK_SECTION(0, Fightmusic, fightMusic),
    VESK_SECTION_FIELDS(0, Enemywarning, enemyWarning, kEnemyWarningFields),
    VESK_SECTION(0, Playeralert, playerAlert),
    VESK_SECTION_FIELDS(0, Shieldimpact, shieldImpact, kShieldImpactFields),
    VESK_SECTION_FIELDS(0, Missions, missions, kMissionsFields),
    VESK_SECTION_FIELDS(0, Orders, orders, kOrdersFields),
    VESK_SECTION(0, Furnace, furnace),
    VESK_SECTION_READ(0, Tug, tug, ReadTug),
    VESK_SECTION_FIELDS(0, Presentation, presentation, kPresentationFields),
    VESK_SECTION_FIELDS(0, Cutscenes, cutsceneScenes, kCutsceneSceneFields),
    VESK_SECTION(0, Cutscenes, cutscenes),
    VESK_SECTION_FIELDS(0, Hud, hud, kHudFields),
    VESK_SECTION(0, Prestige, prestige),
    // Sections that refer to the game libraries.
    VESK_SECTION(1, Scriptparams, scriptParams),
    VESK_SECTION(1, Docking, docking),
    VESK_SECTION_READ(1, Economy, economy, ReadEconomy),
    VESK_SECTION(1, Mining, mining),
    VESK_SECTION(1, Stationicon, stationIcon),
    VESK_SECTION(1, Playerfirstperson, playerFirstPerson),
    // Sections that refer to the universe.
    VESK_SECTION(2, Holomap, holomap),
    VESK_SECTION(2, Playercamera, playerCamera),
    VESK_SECTION(2, Controlpanel, controlPanel),
    VESK_SECTION_FIELDS(2, Playerfirstpersongeometry, playerFirstPersonGeometry, kFirstPersonGeometryFields),
};

#undef VESK_SECTION
#undef VESK_SECTION_READ
#undef VESK_SECTION_FIELDS
#undef VESK_SECTION_FIELDS_THEN

}  // namespace

void HelmetMotionParameters::Read(const ZynLib::XMLNode& element) {
    if (const Node* input = Read::Child(&element, Key::Input)) {
        if (const Node* linear = Read::Child(input, Key::Linear)) {
            linearGain = ReadVector(*linear, Key::AxisX, Key::AxisY, Key::AxisZ);
            if (const Node* roll = Read::Child(linear, Key::Roll))
                linearRollGain = ReadVector(*roll, Key::AxisX, Key::AxisY, Key::AxisZ);
        }
        if (const Node* angular = Read::Child(input, Key::Angular)) {
            angularGain = ReadVector(*angular, Key::AxisX, Key::AxisY, Key::AxisZ);
            if (const Node* roll = Read::Child(angular, Key::Roll))
                angularRollGain = ReadVector(*roll, Key::AxisX, Key::AxisY, Key::AxisZ);
        }
    }
    if (const Node* maxPos = Read::Child(&element, Key::Maxpos))
        maxOffset = ReadVector(*maxPos, Key::AxisX, Key::AxisY, Key::AxisZ);
    if (const Node* angles = Read::Child(&element, Key::Maxangles))
        maxAngles = ReadVector(*angles, Key::AxisX, Key::AxisY, Key::AxisZ);
    ReadVelocities(Read::Child(&element, Key::Minvel), minLinearSpeed, minAngularSpeed);
    ReadVelocities(Read::Child(&element, Key::Maxvel), linearResponse, angularResponse);
}

ParameterList::ParameterList() { ResetBlocks(true); }

void ParameterList::Reset() { ResetBlocks(false); }

int32_t ParameterList::GetFormationSkillLevel(int32_t shape) const {
    const std::vector<AIFlightSkillEntry>& skills = aiFlight.skills;
    for (size_t level = 0; level < skills.size(); ++level) {
        const std::vector<U::FormationShape>& shapes = skills[level].formationShapes;
        if (std::find(shapes.begin(), shapes.end(), static_cast<U::FormationShape>(shape)) != shapes.end())
            return static_cast<int32_t>(level);
    }
    return 0;
}

void ParameterList::ResetBlocks(bool all) {
    const ZynLib::ColorMappingTable* colorMap = GetColorMap();

    playerFlight = {};
    aiFlight = {};
    aiCombat = {};
    spaceFlight = {};
    // The guidance block keeps what the last load gave it across game resets.
    if (all) {
        playerFirstPersonGuidance = {};
        playerFirstPersonGuidance.color = GlowColor("guidance_firstperson", colorMap);
    }
    playerHelmet = {};
    environmentObject = {};
    highlight = {};
    highlight.targetOutline = GlowColor("highlight_target_outline", colorMap);
    highlight.targetFill = GlowColor("highlight_target_outline", colorMap);
    highlight.environmentObjectOutline = GlowColor("highlight_target_outline", colorMap);
    highlight.environmentObjectFill = GlowColor("highlight_target_outline", colorMap);
    longRangeScan = {};
    longRangeScan.goodColor = GlowColor("longrangescan_good", colorMap);
    longRangeScan.badColor = GlowColor("longrangescan_bad", colorMap);
    signalLeak = {};
    signalLeak.base.color = GlowColor("signalleak_base", colorMap);
    signalLeak.base.backgroundColor = GlowColor("signalleak_background", colorMap);
    signalLeak.scanMode.color = GlowColor("signalleak_base", colorMap);
    signalLeak.scanMode.backgroundColor = GlowColor("signalleak_background", colorMap);
    drop = {};
    hintPositions = {};
    bonusContent = {};
    massTraffic = {};
    massTraffic.highwayTrailSafe = GlowColor("trail_highway_safe", colorMap);
    massTraffic.highwayTrailDanger = GlowColor("trail_highway_danger", colorMap);
    lootMagnet = {};
    building = {};
    platformNavigation = {};
    waypoint = {};
    sound = {};
    workforce = {};
    upgradeResources = {};
    shipyardUpgradeResources = {};
    wharfUpgradeResources = {};
    equipmentDockUpgradeResources = {};
    shipUpgradeResources = {};
    exclusionZones = {};
    droneModes = {};
    weaponModes = {};
    weaponPointer = {};
    weaponPointer.inRangeColor = GlowColor("weaponpointer_inrange", colorMap);
    weaponPointer.outOfRangeColor = GlowColor("weaponpointer_outofrange", colorMap);
    fightMusic = {};
    playerAlert = {};
    furnace = {};
    tug = {};
    cutscenes = {};
    NotificationColors& notifications = cutscenes.notifications;
    notifications.defaultText = GlowColor("text_notification_text", colorMap);
    notifications.criticalText = GlowColor("text_notification_text_critical", colorMap);
    notifications.currentMissionTicker = GlowColor("messageticker_curmission_text", colorMap);
    notifications.currentMissionTickerBlink = GlowColor("messageticker_curmission_text_highlight", colorMap);
    notifications.backgroundMissionTicker = GlowColor("messageticker_bgmission_text", colorMap);
    notifications.backgroundMissionTickerBlink = GlowColor("messageticker_bgmission_text_highlight", colorMap);
    prestige = {};
    scriptParams = {};
    docking = {};
    docking.shipColor = GlowColor("dockguidance_shiphologram", colorMap);
    economy = {};
    mining = {};
    // Like the guidance block, the station icons survive game resets.
    if (all)
        stationIcon = {};
    playerFirstPerson = {};
    holomap = {};
    playerCamera = {};
    playerCamera.targetArrowColor = GlowColor("external_view_target_arrow", colorMap);
    playerCamera.missionTargetArrowColor = GlowColor("external_view_mission_arrow", colorMap);
    controlPanel = {};
    for (const SectionRow& row : kSections)
        if (row.reset)
            row.reset(*this);
}

void ParameterList::LoadFromFile(std::string_view name, int phase) {
    if (phase < 0 || phase > 2) {
        Debug::Error("ParameterList::LoadFromFile(): Invalid phase %d", phase);
        return;
    }
    if (phase == 0)
        Reset();

    std::string base(U::kLibraryFolder);
    base += name;
    const std::string path = base + ".xml";
    if (!ZynLib::FileIO::FindFile(base, "xml xml.gz", 0, false, true, false).found) {
        Debug::Error("ParameterList::LoadFromFile() file <%s> does not exist, skipping!", path.c_str());
        return;
    }

    // The document sees the extensions' patches and picks the streamed or the whole read;
    // a patched document whose root is "diff" is refused there.
    U::ParametersXMLDoc doc;
    doc.Load(base.c_str());
    if (!doc.GetErrorText().empty()) {
        Debug::Error("ParameterList::LoadFromFile(): %s", doc.GetErrorText().c_str());
        return;
    }
    const Node* root = doc.GetRoot();
    if (!root) {
        const std::string library(name);
        Debug::Error("ParameterList::LoadFromFile(): Unable to load parameter file '%s'", library.c_str());
        return;
    }

    for (const SectionRow& row : kSections) {
        if (row.phase != phase)
            continue;
        row.block(*this).processed = true;
        if (!row.read)
            continue;
        if (const Node* section = Read::Child(root, row.key))
            row.read(*this, *section);
    }
}
