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
constexpr float kRadiansPerDegree = U::kParameterRadiansPerDegree;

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

// The skill table of the ai flight section, and the check of the mass traffic return time
// after its field.
void ReadAIFlightLists(AIFlightParameters& block, const Node& section) {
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
    if (Read::Child(&section, Key::Masstraffic) && std::fabs(block.massTrafficReturnTime) < 0.0001f) {
        Debug::Error("Mass traffic return time defined in ai flight parameters must never be 0! Setting to a "
                     "nonzero fallback value");
        block.massTrafficReturnTime = 1.0f;
    }
}

// The skill lists of the ai combat section; its single values are in kAICombatFields.
void ReadAICombatSkills(AICombatParameters& block, const Node& section) {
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

// A setting of the loot magnet: absent attributes give the built-in setting, never an
// earlier value.
const LootMagnetSetting kBuiltInLootMagnet;
const ParameterField<LootMagnetSetting> kLootMagnetSettingFields[] = {
    ParameterField<LootMagnetSetting>{{}, Key::Range, &LootMagnetSetting::rangeSquared, kBuiltInLootMagnet.rangeSquared}
        .Converted(U::Squared),
    {{}, Key::Force, &LootMagnetSetting::force, kBuiltInLootMagnet.force},
    {{}, Key::Maxspeed, &LootMagnetSetting::maxSpeed, kBuiltInLootMagnet.maxSpeed},
};

LootMagnetSetting ReadLootMagnetSetting(const Node& node) {
    LootMagnetSetting setting;
    ParameterFields::Read(setting, node, std::span<const ParameterField<LootMagnetSetting>>(kLootMagnetSettingFields));
    return setting;
}

// The section's own setting and those of the size classes; a later size wins whole.
void ReadLootMagnetSettings(LootMagnetParameters& block, const Node& section) {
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

// After the fields: the population limit is kept in steps, so it follows the step the
// fields have read.
void ReadWorkforceLimit(WorkforceParameters& block, const Node& section) {
    const Node* population = Read::Child(Read::Child(&section, Key::Growth), Key::Population);
    if (!population)
        return;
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

// The greatest width counts for both cross axes.
void ReadTugSize(TugParameters& block, const Node& section) {
    const float width = Read::Float(section, Key::Maxwidth, block.maxSize[0]);
    block.maxSize[0] = width;
    block.maxSize[1] = width;
    block.maxSize[2] = Read::Float(section, Key::Maxlength, block.maxSize[2]);
}

// The lists of the economy section; its single values are in kEconomyFields.
void ReadEconomyLists(EconomyParameters& block, const Node& section) {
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
}

// The sections described as field tables: one line per value gives its place in the
// file, its member, its reset value, the value a present element without the attribute
// gives, and its limits. A new value of such a section costs one line here.
template <typename Block>
using Fields = ParameterField<Block>;
constexpr double Keep = kParameterKeep;
constexpr double Open = kParameterNoLimit;

using PF = PlayerFlightParameters;
const Fields<PlayerFlightParameters> kPlayerFlightFields[] = {
    {{Key::Input, Key::Controller, Key::Curve}, 0, &PF::controllerCurve, 0},
    {{Key::Input, Key::Controller}, Key::Exponent, &PF::controllerExponent, 1, 0},
    {{Key::Input, Key::Mouse, Key::Curve}, 0, &PF::mouseCurve, 0},
    {{Key::Input, Key::Throttle}, Key::Button, &PF::throttleButtonStep, 1, 0},
    {{Key::Input, Key::Throttle}, Key::Mousewheel, &PF::throttleMouseWheelStep, 1, 0},
    {{Key::Input, Key::Throttle}, Key::Jpmfactor, &PF::throttleJoystickMouseFactor, 2, 0},
    {{Key::Input, Key::Throttle, Key::Sticky}, Key::Time, &PF::stickyThrottleTime, 0.5, 0},
    {{Key::Input, Key::Throttle, Key::Sticky}, Key::Threshold, &PF::stickyThrottleThreshold, 0.5f, 0},
    {{Key::Input, Key::Throttle, Key::Scale}, Key::Min, &PF::throttleScaleMin, 0.1f, 0},
    {{Key::Input, Key::Throttle, Key::Scale}, Key::Max, &PF::throttleScaleMax, 1, 0},
    {{Key::Input, Key::Yawintoroll, Key::Initial}, Key::Start, &PF::yawIntoRollInitialStart, 0, 0},
    {{Key::Input, Key::Yawintoroll, Key::Initial}, Key::End, &PF::yawIntoRollInitialEnd, 0, 0},
    {{Key::Input, Key::Yawintoroll, Key::Low}, Key::Start, &PF::yawIntoRollLowStart, 0, 0},
    {{Key::Input, Key::Yawintoroll, Key::Low}, Key::End, &PF::yawIntoRollLowEnd, 0, 0},
    {{Key::Sound}, Key::Fullforward, &PF::fullForwardSound, 0},
    {{Key::Sound}, Key::Fullstop, &PF::fullStopSound, 0},
    {{Key::Sound}, Key::Fullreverse, &PF::fullReverseSound, 0},
    {{Key::Sound}, Key::Cannotboost, &PF::cannotBoostSound, 0},
    {{Key::Sound}, Key::Flightassistdisabled, &PF::flightAssistDisabledSound, 0},
    {{Key::Sound}, Key::Flightassistenabled, &PF::flightAssistEnabledSound, 0},
    {{Key::Sound, Key::Wall}, Key::Fadein, &PF::wallSoundFadeIn, 0.1f},
    {{Key::Sound, Key::Wall}, Key::Fadeout, &PF::wallSoundFadeOut, 0.1f},
    Fields<PF>{{Key::Aimassist}, Key::Angle, &PF::aimAssistCone, U::CosineOfDegrees(15), U::CosineOfDegrees(15)}
        .Converted(U::CosineOfDegrees),
    {{Key::Refobject}, Key::Minsize, &PF::referenceObjectMinSize, 10},
};

using AF = AIFlightParameters;
const Fields<AIFlightParameters> kAIFlightFields[] = {
    {{Key::Steering, Key::Linear}, Key::Start, &AF::steeringLinearStart, 0},
    {{Key::Steering, Key::Linear}, Key::End, &AF::steeringLinearEnd, 0},
    // Cosines here, degrees in the file; an element without the angle gives 0 degrees.
    Fields<AF>{{Key::Steering, Key::Angular}, Key::Start, &AF::steeringAngularStartCosine, 1, 1}
        .Converted(U::CosineOfDegrees),
    Fields<AF>{{Key::Steering, Key::Angular}, Key::End, &AF::steeringAngularEndCosine, 1, 1}
        .Converted(U::CosineOfDegrees),
    {{Key::Spline, Key::Lookahead}, Key::Factor, &AF::splineLookaheadFactor, 1},
    {{Key::Spline, Key::Lookahead}, Key::Min, &AF::splineLookaheadMin, 1},
    {{Key::Spline, Key::Lookahead}, Key::Max, &AF::splineLookaheadMax, 1},
    {{Key::Spline}, Key::Turnradius, &AF::splineTurnRadius, 1},
    {{Key::Spline}, Key::Maxturnradius, &AF::splineMaxTurnRadius, 15000},
    {{Key::Spline}, Key::Rotaccfactor, &AF::splineRotationAccelerationFactor, 1},
    {{Key::Spline, Key::Collision}, Key::Tumble, &AF::splineCollisionTumble, 2},
    {{Key::Collisionavoidance, Key::Separation}, Key::Maxdistancefactor, &AF::separationMaxDistanceFactor, 3.5f},
    {{Key::Collisionavoidance, Key::Separation}, Key::Decayfactor, &AF::separationDecayFactor, 1.875f},
    {{Key::Collisionavoidance, Key::Objectavoidance}, Key::Radiusfactor, &AF::objectAvoidanceRadiusFactor, 1},
    {{Key::Collisionavoidance, Key::Objectavoidance}, Key::Distancefactor, &AF::objectAvoidanceDistanceFactor, 1.5f},
    {{Key::Collisionavoidance, Key::Objectavoidance}, Key::Thrustfactor, &AF::objectAvoidanceThrustFactor, 0.85f},
    {{Key::Linear, Key::Mobiletarget}, Key::Interval, &AF::mobileTargetInterval, 100},
    {{Key::Linear, Key::Mobiletarget}, Key::Turnradius, &AF::mobileTargetTurnRadius, 200},
    {{Key::Highway}, Key::Exittime, &AF::highwayExitTime, 1},
    {{Key::Masstraffic}, Key::Returntime, &AF::massTrafficReturnTime, 1},
    // Radians here, degrees in the file: 15 and 30 degrees.
    {{Key::Angles}, Key::Startboost, &AF::startBoost, 0.2617994f},
    {{Key::Angles}, Key::Stopboost, &AF::stopBoost, 0.5235988f},
    {{Key::Angles}, Key::Starttravel, &AF::startTravel, 0.2617994f},
    {{Key::Angles}, Key::Stoptravel, &AF::stopTravel, 0.5235988f},
};

using AC = AICombatParameters;
const Fields<AICombatParameters> kAICombatFields[] = {
    {{Key::Attackrun}, Key::Distance, &AC::attackRunDistance, 2000},
    {{Key::Attackrun}, Key::Maxspeed, &AC::attackRunMaxSpeed, 200},
    {{Key::Attackrun}, Key::Speedfactor, &AC::attackRunSpeedFactor, 0.7f},
    {{Key::Weapon}, Key::Maxaimrangefactor, &AC::maxAimRangeFactor, 2},
    {{Key::Weapon}, Key::Fastcharge, &AC::fastCharge, 1},
    {{Key::Weapon}, Key::Maxshotrangefactor, &AC::maxShotRangeFactor, 1.1f},
    {{Key::Weapon}, Key::Maxextrashotrange, &AC::maxExtraShotRange, 500},
    {{Key::Madscore}, Key::Decayrate, &AC::madScoreDecayRate, 0.033f, Keep, 0},
    {{Key::Madscore}, Key::Decaydelay, &AC::madScoreDecayDelay, 30, Keep, 0},
    {{Key::Missile}, Key::Overkillhitfactor, &AC::missileOverkillHitFactor, 0.8f, Keep, 0.01f},
};

using SF = SpaceFlightParameters;
// A local highway without its minimum speed takes the maximum speed as it stands before
// this file's value is read, so the maximum comes later in the table.
const Fields<SpaceFlightParameters> kSpaceFlightFields[] = {
    Fields<SF>{{Key::Localhighway}, Key::Minspeed, &SF::localHighwayMinSpeed, 10000}.AbsentFrom(&SF::maxSpeed),
    {{Key::Localhighway}, Key::Maxspeed, &SF::localHighwayMaxSpeed, 11000},
    {{Key::Localhighway}, Key::Hoverdistance, &SF::localHighwayHoverDistance, 0},
    {{Key::Localhighway}, Key::Decelerationscale, &SF::localHighwayDecelerationScale, 5},
    {{Key::Localhighway}, Key::Maxdecelduration, &SF::localHighwayMaxDecelerationDuration, 8},
    {{Key::Superhighway}, Key::Exitspeed, &SF::superHighwayExitSpeed, 5000},
    {{Key::Unpowered}, Key::Acceleration, &SF::unpoweredAcceleration, 10},
    {{Key::Unpowered}, Key::Maxspeedfactor, &SF::unpoweredMaxSpeedFactor, 0.5f},
    {{Key::Unpowered}, Key::Decelerationscale, &SF::unpoweredDecelerationScale, 0.2f},
    {{Key::Equipmentmod}, Key::Factor, &SF::equipmentModFactor, 1},
    {{Key::Steeringcurve}, Key::Flightassistdisabled, &SF::steeringFlightAssistDisabled, 1, Keep, 0, 1},
    {{}, Key::Maxspeed, &SF::maxSpeed, 12000},
    {{}, Key::Strafespeedlimit, &SF::strafeSpeedLimit, 0.95f},
    {{}, Key::Strafeacclimit, &SF::strafeAccelerationLimit, 1.5f},
};

const Fields<LootMagnetParameters> kLootMagnetFields[] = {
    {{}, Key::Sound, &LootMagnetParameters::sound, 0},
};

// Each limit is checked on the value after reading, so an element without the attribute
// checks the value it keeps.
using WF = WorkforceParameters;
const Fields<WorkforceParameters> kWorkforceFields[] = {
    {{Key::Sustain}, Key::Min, &WF::sustainMin, 10},
    {{Key::Sustain}, Key::Range, &WF::sustainRange, 20},
    {{Key::Update}, Key::Interval, &WF::updateInterval, 600},
    {{Key::Update}, Key::Variation, &WF::updateVariation, 60},
    {{Key::Bonus}, Key::Duration, &WF::bonusDuration, 3600},
    {{Key::Growth}, Key::Interval, &WF::growthInterval, 600},
    {{Key::Growth}, Key::Rate, &WF::growthRate, 20},
    Fields<WF>{{Key::Growth, Key::Population}, Key::Max, &WF::populationMax, 1000, Keep, 0}.Logged(
        "Workforce parameter population > max must not be a negative value, defaulting to 0%"),
    Fields<WF>{{Key::Growth, Key::Population}, Key::Step, &WF::populationStep, 1000000, Keep, 1}.Logged(
        "Workforce parameter population > step must be a positive value, defaulting to 1"),
    Fields<WF>{{Key::Growth, Key::Capacity}, Key::Max, &WF::capacityMax, 1000, Keep, 0}.Logged(
        "Workforce parameter capacity > max must not be a negative value, defaulting to 0%"),
    Fields<WF>{{Key::Growth, Key::Capacity}, Key::Min, &WF::capacityMin, 1000, Keep, 0}.Logged(
        "Workforce parameter capacity > min must not be a negative value, defaulting to 0"),
    Fields<WF>{{Key::Growth, Key::Capacity}, Key::Limit, &WF::capacityLimit, 30000, Keep, 1}.Logged(
        "Workforce parameter capacity > limit must be a positive value, defaulting to 1"),
};

// Width and length go to an array, in ReadTugSize.
const Fields<TugParameters> kTugFields[] = {
    {{}, Key::Speedscale, &TugParameters::speedScale, 1},
    {{}, Key::Highwayspeedscale, &TugParameters::highwaySpeedScale, 1},
    {{}, Key::Accelerationscale, &TugParameters::accelerationScale, 1},
    {{}, Key::Decelerationscale, &TugParameters::decelerationScale, 1},
    {{}, Key::Distance, &TugParameters::distance, 1000},
};

// Prices are in hundredths of a credit, whole credits in the file. The ware entries of
// "storage", "illegalwares" and "scrap" need the ware library and are read once it exists.
using EF = EconomyParameters;
const Fields<EconomyParameters> kEconomyFields[] = {
    {{Key::Prices, Key::Rounding}, Key::Up, &EF::roundPricesUp, 0, 0},
    {{Key::Prices, Key::Build}, Key::Min, &EF::buildPriceMin, 0.25},
    {{Key::Prices, Key::Build}, Key::Shipsalefactor, &EF::shipSaleFactor, 0.3f},
    {{Key::Prices, Key::Resource}, Key::Min, &EF::resourcePriceMin, 10800},
    {{Key::Prices, Key::Resource}, Key::Max, &EF::resourcePriceMax, 144000},
    {{Key::Prices, Key::Resource}, Key::Insufficient, &EF::resourcePriceInsufficient, 1800},
    {{Key::Prices, Key::Product}, Key::Factor, &EF::productPriceFactor, 500000000, Keep, -Open, Open, 100},
    {{Key::Prices, Key::Builder}, Key::Fee, &EF::builderFee, 0, Keep, -Open, Open, 100},
    {{Key::Storage}, Key::Max, &EF::storageMax, 7200},
    {{Key::Storage}, Key::Workforce, &EF::storageWorkforce, 14400},
    {{Key::Storage}, Key::Normalize, &EF::storageNormalize, 43200},
    {{Key::Storage}, Key::Factor, &EF::storageFactor, 0.1f},
    {{Key::Buildstorage}, Key::Interval, &EF::buildStorageInterval, 300},
    {{Key::Buildstorage}, Key::Minvolume, &EF::buildStorageMinVolume, 10000},
    {{Key::Buildstorage}, Key::Start, &EF::buildStorageStart, 60},
    {{Key::Buildstorage}, Key::Percentage, &EF::buildStoragePercentage, 20},
    {{Key::Reservation}, Key::Player, &EF::reservationPlayer, 7200},
    {{Key::Reservation}, Key::Trade, &EF::reservationTrade, 3600},
    {{Key::Subscriptiondurations}, Key::Base, &EF::subscriptionBaseDuration, 7200},
    {{Key::Subscriptiondurations}, Key::Tradecompleted, &EF::subscriptionTradeCompletedDuration, 18000},
    {{Key::Illegalwares}, Key::Pricemodifier, &EF::illegalWarePriceModifier, 1},
    {{Key::Illegalwares}, Key::Workforceinfluence, &EF::illegalWareWorkforceInfluence, 1},
    {{Key::Criticalwarelog}, Key::Abortedbuilddrain, &EF::criticalWareLogAbortedBuildDrain, 1, Keep, 0},
    {{Key::Scrap}, Key::Buffer, &EF::scrapBuffer, 2000},
};

// A present element replaces its vector whole: absent axes give 0.
using HM = HelmetMotionParameters;
const Fields<HelmetMotionParameters> kHelmetMotionFields[] = {
    {{Key::Input, Key::Linear}, 0, &HM::linearGain, 0, 0},
    {{Key::Input, Key::Linear, Key::Roll}, 0, &HM::linearRollGain, 0, 0},
    {{Key::Input, Key::Angular}, 0, &HM::angularGain, 0, 0},
    {{Key::Input, Key::Angular, Key::Roll}, 0, &HM::angularRollGain, 0, 0},
    {{Key::Maxpos}, 0, &HM::maxOffset, 0, 0},
    {{Key::Maxangles}, 0, &HM::maxAngles, 0, 0},
};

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
    VESK_SECTION_FIELDS(0, Playerflight, playerFlight, kPlayerFlightFields),
    VESK_SECTION_FIELDS_THEN(0, Aiflight, aiFlight, kAIFlightFields, ReadAIFlightLists),
    VESK_SECTION_FIELDS_THEN(0, Aicombat, aiCombat, kAICombatFields, ReadAICombatSkills),
    VESK_SECTION_FIELDS_THEN(0, Combat, combat, kCombatFields, ReadCombatLists),
    VESK_SECTION_FIELDS(0, Spaceflight, spaceFlight, kSpaceFlightFields),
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
    VESK_SECTION_FIELDS_THEN(0, Lootmagnet, lootMagnet, kLootMagnetFields, ReadLootMagnetSettings),
    VESK_SECTION(0, Building, building),
    VESK_SECTION(0, Platformnavigation, platformNavigation),
    VESK_SECTION_FIELDS(0, Navigation, navigation, kNavigationFields),
    VESK_SECTION(0, Waypoint, waypoint),
    VESK_SECTION_FIELDS(0, Render, render, kRenderFields),
    VESK_SECTION(0, Sound, sound),
    VESK_SECTION_FIELDS(0, Jobs, jobs, kJobsFields),
    VESK_SECTION_FIELDS_THEN(0, Workforce, workforce, kWorkforceFields, ReadWorkforceLimit),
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
    VESK_SECTION_FIELDS_THEN(0, Tug, tug, kTugFields, ReadTugSize),
    VESK_SECTION_FIELDS(0, Presentation, presentation, kPresentationFields),
    VESK_SECTION_FIELDS(0, Cutscenes, cutsceneScenes, kCutsceneSceneFields),
    VESK_SECTION(0, Cutscenes, cutscenes),
    VESK_SECTION_FIELDS(0, Hud, hud, kHudFields),
    VESK_SECTION(0, Prestige, prestige),
    // Sections that refer to the game libraries.
    VESK_SECTION(1, Scriptparams, scriptParams),
    VESK_SECTION(1, Docking, docking),
    VESK_SECTION_FIELDS_THEN(1, Economy, economy, kEconomyFields, ReadEconomyLists),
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
    ParameterFields::Read(*this, element, Span(kHelmetMotionFields));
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
    building = {};
    platformNavigation = {};
    waypoint = {};
    sound = {};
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
