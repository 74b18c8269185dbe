// data/parameterlist.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/parameterfields.h"
#include "tables/componenttables.h"
#include "tables/logtables.h"
#include "tables/nametable.h"
#include "zynlib/assets/colormaptables.h"
#include "zynlib/math/curve.h"
#include "zynlib/containers/hashednamemap.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/math/posrot.h"
#include "zynlib/core/singleton.h"

// A colour with its glow, as the interface draws it, resolved from a colour-map id.
struct GlowColor {
    GlowColor() = default;
    GlowColor(uint32_t colorValue, uint32_t glowValue) : color(colorValue), glow(glowValue) {}
    // The mapping `id` of the colour map, or the missing colour with no glow when there is
    // no colour map or it lacks the id (the latter is logged; the empty id is not).
    GlowColor(std::string_view id, const ZynLib::ColorMappingTable* colorMap);

    friend bool operator==(const GlowColor&, const GlowColor&) = default;

    uint32_t color = ZynLib::kMissingColor;
    uint32_t glow = 0;
};

// Every block begins with the flag that its phase has looked for the section, whether the
// file holds it or not.
struct SectionBlock {
    bool processed = false;
};

struct PlayerFlightParameters : SectionBlock {   // values and defaults: its field table
    uint32_t controllerExponent{};
    ZynLib::LinearCurve controllerCurve;
    ZynLib::LinearCurve mouseCurve;
    float throttleButtonStep{};
    float throttleMouseWheelStep{};
    float throttleJoystickMouseFactor{};
    float throttleScaleMin{};
    float throttleScaleMax{};
    double yawIntoRollInitialStart{};
    double yawIntoRollInitialEnd{};
    float yawIntoRollLowStart{};
    float yawIntoRollLowEnd{};
    ZynLib::SimpleHashString fullForwardSound;
    ZynLib::SimpleHashString fullStopSound;
    ZynLib::SimpleHashString fullReverseSound;
    ZynLib::SimpleHashString cannotBoostSound;
    ZynLib::SimpleHashString flightAssistDisabledSound;
    ZynLib::SimpleHashString flightAssistEnabledSound;
    float aimAssistCone{};   // cosine of the half angle; degrees in the file
    double stickyThrottleTime{};   // seconds
    float stickyThrottleThreshold{};
    float wallSoundFadeIn{};   // seconds
    float wallSoundFadeOut{};   // seconds
    float referenceObjectMinSize{};
};

namespace U {

// The formation shapes of wings; 0 (the empty name) stands for none or an unknown name.
enum class FormationShape : int32_t {
    None, Dummy, RandomShape, RotatingCircle, Distance, SingleFile, Circle, HalfCircle, InvPointGuard, PointGuard,
    VShape, InvVShape, Cross, CrossBack, CrossForward, XShape, XShapeForward, XShapeBack, Triangle, LineAbreast,
    LineAstern, WShape, Eagle, Twin, Vulcan, DartVertical, DartHorizontal, Echelon,
};
inline constexpr size_t FormationShapeCount = 28;
using FormationShapeTable = Tables::NameTable<FormationShape, FormationShapeCount>;
const FormationShapeTable& GetFormationShapeTable();

}  // namespace U

// A handling modifier: values above `min` are scaled towards `factor`, reached at `max`.
struct FactorRange {
    float factor = 1.0f;
    float min = 0.0f;
    float max = 0.0f;

    friend bool operator==(const FactorRange&, const FactorRange&) = default;
};

struct AIFlightSkillEntry {
    float reactionTime = 0.0f;   // seconds
    FactorRange strafeSpeed;
    FactorRange strafeAcceleration;
    FactorRange steeringSpeed;
    FactorRange steeringAcceleration;
    std::vector<U::FormationShape> formationShapes;
};

struct AIFlightParameters : SectionBlock {   // single values and their defaults: its field table
    float steeringLinearStart{};
    float steeringLinearEnd{};
    float steeringAngularStartCosine{};
    float steeringAngularEndCosine{};
    float splineLookaheadFactor{};
    float splineLookaheadMin{};
    float splineLookaheadMax{};
    float splineTurnRadius{};
    float splineMaxTurnRadius{};
    float splineRotationAccelerationFactor{};
    double splineCollisionTumble{};
    float separationMaxDistanceFactor{};
    float separationDecayFactor{};
    float objectAvoidanceRadiusFactor{};
    float objectAvoidanceDistanceFactor{};
    float objectAvoidanceThrustFactor{};
    float mobileTargetInterval{};
    float mobileTargetTurnRadius{};
    float highwayExitTime{};   // seconds
    float massTrafficReturnTime{};   // seconds; never 0, it divides
    AngleCosine startBoost;
    AngleCosine stopBoost;
    AngleCosine startTravel;
    AngleCosine stopTravel;
    // Index: skill level 0-5. Empty until the section is read, then exactly six entries.
    std::vector<AIFlightSkillEntry> skills;
};

// How the player's helmet view sways with the motion of the ship or the body: gains from
// the motion into a target offset and target angles, their limits, and how fast the view
// follows and returns to rest. Angles in radians.
struct HelmetMotionParameters {   // vectors: its field table
    // Reads the block's element ("flight" or "firstperson" of "playerhelmet"). An absent
    // element keeps its vectors; a present one replaces them whole, absent axes giving 0.
    void Read(const ZynLib::XMLNode& element);

    Math::Vector3 linearGain;
    Math::Vector3 linearRollGain;
    Math::Vector3 angularGain;
    Math::Vector3 angularRollGain;
    Math::Vector3 maxOffset;
    Math::Vector3 maxAngles;
    Math::Vector3 minLinearSpeed;
    Math::Vector3 minAngularSpeed;
    Math::Vector3 linearResponse;
    Math::Vector3 angularResponse;
};

// One read flag for the two blocks.
struct PlayerHelmetParameters : SectionBlock {
    HelmetMotionParameters flight;
    HelmetMotionParameters firstPerson;
};

struct AICombatParameters : SectionBlock {   // values the file sets and their defaults: its field table
    std::vector<float> reactionTimes;                                   // index: skill level 0-5
    std::vector<float> skillFactors{1.0f, 1.0f, 1.0f, 1.0f, 1.1f, 1.15f};   // grows with reactionTimes
    float attackRunDistance{};
    float attackRunMaxSpeed{};
    float attackRunSpeedFactor{};
    float maxAimRangeFactor{};
    double fastCharge{};
    float maxShotRangeFactor{};
    float maxExtraShotRange{};
    float madScoreDecayRate{};   // at least 0
    double madScoreDecayDelay{};   // seconds, at least 0
    float missileOverkillHitFactor{};   // at least 0.01
    // Built-in values the file cannot set.
    float smallShipLimit = 7.0f;             // cap of a small ship's per-pilot value
    float smallShipLimitAlternate = 8.0f;    // the same cap in the ship's other state
    float smallShipFalloff = 0.5f;           // per second since the value last changed
    float playerControllerValue = 0.75f;
    float playerControllerValue2 = 0.75f;
    float smallShipValue = 3.0f;
    float weaponValue = 0.8f;
    double weaponTime = 10.0;
    double playerValue = 1.0;
    float playerValue2 = 8.0f;
    float weaponAngle = 0.0436332f;   // 2.5 degrees in radians
};

struct CombatParameters : SectionBlock {   // single values and their defaults: its field table
    // Tag sets of the missile kinds; sorted, without duplicates.
    ZynLib::NameIdList dumbfireMissileTags;
    ZynLib::NameIdList guidedMissileTags;
    ZynLib::NameIdList torpedoTags;
    float heatCoolingPenalty{};
    float autoAimMinDistance{};
    float proximityTriggerMinDistance{};
    float proximityTriggerMaxDistance{};
    float proximityTriggerRadiusFactor{};
    float proximityTriggerSizeFactor{};
    double attackerRelevanceDuration{};   // seconds
    double travelDriveStabilityResetTime{};   // seconds
    double travelDriveStabilityInterruptTime{};
    // (pitch, yaw) amplitudes, each times the beam's period.
    std::vector<std::array<float, 2>> beamOscillations;
};

struct SpaceFlightParameters : SectionBlock {   // values and defaults: its field table
    float localHighwayMinSpeed{};
    float localHighwayMaxSpeed{};
    float localHighwayHoverDistance{};
    float localHighwayDecelerationScale{};
    double localHighwayMaxDecelerationDuration{};   // seconds
    float superHighwayExitSpeed{};
    float maxSpeed{};
    float unpoweredAcceleration{};
    float unpoweredMaxSpeedFactor{};
    float unpoweredDecelerationScale{};
    float equipmentModFactor{};
    float steeringFlightAssistDisabled{};   // 0 to 1
    float strafeSpeedLimit{};
    float strafeAccelerationLimit{};
};

struct PhysicsParameters : SectionBlock {   // values and defaults: its field table
    float planetCollisionWarning{};
    float planetCollisionKill{};
    ZynLib::LinearCurve collisionDamageHull;
    ZynLib::LinearCurve collisionDamageShield;
    ZynLib::LinearCurve collisionDamageHullShield;
    ZynLib::LinearCurve collisionDamageHullNoShield;
    float collisionMinImpulse{};
    float defaultDensity{};
    float cargoDensity{};
    float octreeObjectMinSize{};
    float smallObjectMaxSize{};
    float lightCollisionStrength{};
    float mediumCollisionStrength{};
    float friction{};
    float restitution{};
    float inertia{};
    float maxLinearSpeed{};
    float maxAngularSpeed{};   // radians per second; degrees in the file
    float additionalMassMax{};
    float spinningSpeed{};
    float despinSpeed{};
};

struct EngineParameters : SectionBlock {   // values and defaults: its field table
    float accelerationTime{};
    float alignMinSpeed{};
    float alignMinAccelerationTime{};
    float alignMinThrustDifference{};
    float glowAcceleration{};
    float glowVelocity{};
    float glowScale{};
    float glowMax{};
    float jetAcceleration{};
    float jetVelocity{};
    float jetScale{};
    float jetMax{};
    float vortexRotationMin{};   // radians; degrees in the file
    float vortexRotationMax{};
    float vortexSpeedMin{};
    float vortexSpeedMax{};
};

struct LootMagnetSetting {
    float rangeSquared = 10000.0f;
    float force = 50000.0f;
    float maxSpeed = 100.0f;

    friend bool operator==(const LootMagnetSetting&, const LootMagnetSetting&) = default;
};

struct LootMagnetParameters : SectionBlock {
    ZynLib::SimpleHashString sound;
    LootMagnetSetting defaultSetting;
    std::map<U::ComponentClassID, LootMagnetSetting> byClass;
};

// Levels and chances of generated loadouts. A quantity or quality level or variation of
// -1 stands for the loadout's own level or variation.
struct LoadoutParameters : SectionBlock {   // single values and their defaults: its field table
    float level{};
    float variation{};
    float quantityLevel{};
    float quantityVariation{};
    float qualityLevel{};
    float qualityVariation{};
    float ammoChance{};
    float ammoMin{};
    float ammoMax{};
    float software{};
    float unitsMin{};
    float unitsMax{};
    float defenceUnitsMin{};
    float defenceUnitsMax{};
    float groupChance{};
    float groupThreshold{};
};

struct ScanLevelParameters : SectionBlock {   // values and defaults: its field table
    int32_t legalMax{};
};

struct DamageStateParameters : SectionBlock {   // values and defaults: its field table
    int32_t highDefaultPercent{};
    float mediumFraction{};
    float lowFraction{};
};

struct HazardWarningParameters : SectionBlock {   // values and defaults: its field table
    float distance{};
    ZynLib::SimpleHashString sound;
    double soundMinDelay{};
    double soundMaxDelay{};
};

struct NavigationParameters : SectionBlock {   // values and defaults: its field table
    float travelSpeedSpace{};
    float travelSpeedHighway{};
    float travelCostGate{};
    double spaceReservationMaxDuration{};
};

struct RenderParameters : SectionBlock {   // values and defaults: its field table
    float weaponGlowMax{};
};

struct JobsParameters : SectionBlock {   // values and defaults: its field table
    float factorGalaxy{};
    float factorMaxGalaxy{};
    float factorCluster{};
    float factorSector{};
    float factorZone{};
    float factorStation{};
    float cleanupMaxFactor{};
    double cleanupMinAge{};   // seconds
};

struct ProductionCheckParameters : SectionBlock {   // values and defaults: its field table
    // Seconds.
    double warningLowResource{};
    double warningLowProduct{};
    double productionMin{};
    double triggerTransportGeneral{};
    double triggerTransportSpecial{};
    double triggerFlagNonviable{};
    double buildShortageMin{};
    float thresholdResource{};
    float thresholdProduct{};
    float buildShortageFactor{};
    float buildShortageShortageFactor{};
    float buildShortageAllocationFactor{};
    bool reportIntermediates{};
};

struct WorkforceParameters : SectionBlock {   // values the file sets and their defaults: its field table
    double growthInterval{};   // seconds
    float growthRate{};
    float populationMax{};   // percent, not negative
    uint64_t populationStep{};   // at least 1
    uint64_t populationLimitSteps = 10000;  // the file's limit divided by the step; at least 1
    float capacityMax{};   // percent, not negative
    int32_t capacityMin{};   // not negative
    int32_t capacityLimit{};   // at least 1
    uint32_t sustainMin{};
    uint32_t sustainRange{};
    double updateInterval{};   // seconds
    double updateVariation{};   // seconds
    double bonusDuration{};   // seconds
};

// The simplified fights away from the player's attention.
struct LowAttentionCombatParameters : SectionBlock {   // values and defaults: its field table
    float hitChance{};
    float missMultiplier{};
    float firingArea{};
    float laserWeaponFactor{};
    float missileWeaponFactor{};
    float countermeasureFactor{};
    float turretFactor{};
    float moduleTurretChance{};
    float droneBulletFactor{};
    float droneMissileFactor{};
    float minSpeed{};
    float maxSize{};
    float sizeFactor{};
    float maxSpeed{};
    float minSpeedFactor{};
    float maxSpeedFactor{};
    double dodgeDelay{};   // seconds
    double lastAttackDodgeThreshold{};   // seconds
    float capitalShipFactor{};
    float droneDistractionFactor{};
    float droneDamageAmount{};
    float surfaceElementChance{};
    float surfaceElementExplosiveChance{};
    float surfaceElementFactor{};
    float shieldGeneratorChance{};
    float missileFireThreshold{};
    float missileHitFactor{};
    float guidedMissileHitFactor{};
    float bulletHitFactor{};
    float beamHitFactor{};
    float flakHitFactor{};
    float turretFireChance{};
};

struct StorageParameters : SectionBlock {   // values and defaults: its field table
    double base{};
};

struct GodParameters : SectionBlock {   // values and defaults: its field table
    float factorObject{};
    float factorProduction{};
    float factorStation{};
    float factorShip{};
};

struct InputParameters : SectionBlock {   // values and defaults: its field table
    float controllerMouseThreshold{};
    ZynLib::LinearCurve controllerMouseDigitalSpeed;
    ZynLib::LinearCurve controllerMouseAnalogSpeed;
};

struct EquipmentModParameters : SectionBlock {   // values and defaults: its field table
    float chance{};
    float additional{};
    float quality{};
    float drop{};
    float recovery{};
};

struct VoiceParameters : SectionBlock {   // values and defaults: its field table
    float nearbyRange{};
    double commDelay{};   // seconds
    float backgroundCommRange{};
    float backgroundCommMinVolumeFactor{};
    float backgroundCommMinVolumeDistance{};
};

struct EnemyWarningParameters : SectionBlock {   // values and defaults: its field table
    std::string nearbyDefault;
    std::string attackDefault;
};

struct ShieldImpactParameters : SectionBlock {   // values and defaults: its field table
    float maxDistance{};
    float relativeDistance{};
    float minPercentage{};
};

struct MissionsParameters : SectionBlock {   // values and defaults: its field table
    uint32_t limit{};
    bool limitEnabled{};
};

struct OrdersParameters : SectionBlock {   // values and defaults: its field table
    uint32_t loopSkillLimit{};
    bool failuresPlayerOnly{};
    uint64_t failuresQueueMax{};
};

struct TugParameters : SectionBlock {   // single values and their defaults: its field table
    float speedScale{};
    float highwaySpeedScale{};
    float accelerationScale{};
    float decelerationScale{};
    float distance{};
    // Greatest towable extents per axis: maxwidth, maxwidth, maxlength, unused.
    std::array<float, 4> maxSize{50.0f, 50.0f, 100.0f, 0.0f};
};

struct PresentationParameters : SectionBlock {   // values and defaults: its field table
    std::string npcShip;
    std::string npcConnection;
};

// cutscenes/default/scenes: the cutscenes the game plays by default.
struct CutsceneSceneParameters : SectionBlock {   // values and defaults: its field table
    std::string npcFace;
    std::string npcDummy;
    std::string hqTank;
    std::string darkTank;
    std::string black;
};

struct HudParameters : SectionBlock {   // values and defaults: its field table
    ZynLib::SimpleHashString targetRepeatSound;
    double targetRepeatTimeout{};   // seconds
};

struct FirstPersonGeometryParameters : SectionBlock {
    uint64_t bodyPart = 0;   // from a component template's part record
    float scale{};   // its default and read rule: the section's field table
};

// Blocks whose values are mostly still to come; they carry the colour defaults already.
struct PlayerFirstPersonGuidanceParameters : SectionBlock {
    GlowColor color;
};

struct PlayerCameraParameters : SectionBlock {
    GlowColor targetArrowColor;
    GlowColor missionTargetArrowColor;
};

struct HighlightParameters : SectionBlock {
    GlowColor targetOutline;
    GlowColor targetFill;
    GlowColor environmentObjectOutline;
    GlowColor environmentObjectFill;
};

struct LongRangeScanParameters : SectionBlock {
    GlowColor goodColor;
    GlowColor badColor;
};

struct SignalLeakVisualization {
    GlowColor color;
    GlowColor backgroundColor;
};

struct SignalLeakParameters : SectionBlock {
    SignalLeakVisualization base;
    SignalLeakVisualization scanMode;
};

struct MassTrafficParameters : SectionBlock {
    GlowColor highwayTrailSafe;
    GlowColor highwayTrailDanger;
};

struct DockingParameters : SectionBlock {
    GlowColor shipColor;
};

struct WeaponPointerParameters : SectionBlock {
    GlowColor inRangeColor;
    GlowColor outOfRangeColor;
};

struct NotificationColors {
    GlowColor defaultText;
    GlowColor criticalText;
    GlowColor currentMissionTicker;
    GlowColor currentMissionTickerBlink;
    GlowColor backgroundMissionTicker;
    GlowColor backgroundMissionTickerBlink;
};

struct CutsceneParameters : SectionBlock {
    NotificationColors notifications;
};

struct MiningParameters : SectionBlock {
    // Always the missing colour after a reset, whatever the colour map holds.
    GlowColor mineralMapColor;
    GlowColor gasMapColor;
    GlowColor scrapMapColor;
};

namespace U {

// How one economy log is kept.
struct EconomyLogSetting {
    bool enabled = false;
    bool condense = false;
    double updateRange = 0.0;          // seconds, not negative
    double maxAge = 604800.0;          // seconds, not negative
    double condenseStart = 86400.0;    // seconds, not negative
    double condenseStep = 10800.0;     // seconds, at least 300
};

// The economy logs' settings by log type, and how often the logs are checked.
struct EconomyLogSettings {
    // Five entries (one per LogType value) once the section was read; empty after a reset.
    std::vector<EconomyLogSetting> entries;
    double checkInterval = 3600.0;   // seconds, at least 60

    // The setting of a log type; the defaults (not enabled) when the section was not read.
    const EconomyLogSetting& Get(LogType type) const;
};

}  // namespace U

struct EconomyParameters : SectionBlock {   // single values and their defaults: its field table
    // Money in hundredths of a credit.
    double resourcePriceMax{};
    double resourcePriceMin{};
    double resourcePriceInsufficient{};
    int64_t productPriceFactor{};
    double storageMax{};
    double storageNormalize{};
    double reservationPlayer{};
    double reservationTrade{};
    double subscriptionBaseDuration{};
    double subscriptionTradeCompletedDuration{};
    double storageWorkforce{};
    double buildStorageInterval{};
    int32_t buildStorageMinVolume{};
    int32_t buildStorageStart{};
    int32_t buildStoragePercentage{};
    double buildPriceMin{};
    float storageFactor{};
    float shipSaleFactor{};
    bool roundPricesUp{};
    // Production, build, storage, habitation, defence, comm, dock, pier, other, venture,
    // welfare, processing, radar.
    std::array<int32_t, 13> moduleLimits{20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
    int64_t builderFee{};
    float illegalWarePriceModifier{};
    float illegalWareWorkforceInfluence{};
    double criticalWareLogAbortedBuildDrain{};   // never negative
    U::EconomyLogSettings logSettings;
    int32_t scrapBuffer{};
};

// The game's tuning parameters, read from the parameters library in three phases while a
// game starts or loads. Written only by a reset or a load, while no game runs; read from any
// game thread afterwards, so no lock guards it.
class ParameterList : public ZynLib::Singleton<ParameterList> {
public:
    // Every value at its built-in default, every section unread.
    ParameterList();
    ParameterList(const ParameterList&) = delete;
    ParameterList& operator=(const ParameterList&) = delete;

    // The colour mappings that colour defaults are resolved from, process-wide; null: no
    // colour map, every colour default shows the missing colour. The table must outlive
    // every construction and reset that runs while it is set.
    static void SetColorMap(const ZynLib::ColorMappingTable* colorMap) {
        s_colorMap.store(colorMap, std::memory_order_release);
    }
    static const ZynLib::ColorMappingTable* GetColorMap() { return s_colorMap.load(std::memory_order_acquire); }

    // Reads phase 0, 1 or 2 of the library `name` ("parameters" for the game) from the
    // library folder. Phase 0 first resets everything. Failures are logged and apply nothing.
    void LoadFromFile(std::string_view name, int phase);
    // Every value back to its default and every read flag cleared, except the first-person
    // guidance and station icon blocks, which keep what the last load left in them.
    void Reset();

    // The lowest skill level (0-5) whose pilots may fly the formation shape; 0 when no level
    // lists it.
    int32_t GetFormationSkillLevel(int32_t shape) const;

    // Blocks in the order of the section table.
    // Phase 0.
    PlayerFlightParameters playerFlight;
    AIFlightParameters aiFlight;
    AICombatParameters aiCombat;
    CombatParameters combat;
    SpaceFlightParameters spaceFlight;
    PlayerFirstPersonGuidanceParameters playerFirstPersonGuidance;
    PlayerHelmetParameters playerHelmet;
    SectionBlock environmentObject;
    HighlightParameters highlight;
    ScanLevelParameters scanLevel;
    LongRangeScanParameters longRangeScan;
    SignalLeakParameters signalLeak;
    SectionBlock drop;
    SectionBlock hintPositions;
    PhysicsParameters physics;
    SectionBlock bonusContent;
    DamageStateParameters damageState;
    EngineParameters engine;
    HazardWarningParameters hazardWarning;
    MassTrafficParameters massTraffic;
    LowAttentionCombatParameters lowAttentionCombat;
    LootMagnetParameters lootMagnet;
    SectionBlock building;
    SectionBlock platformNavigation;
    NavigationParameters navigation;
    SectionBlock waypoint;
    RenderParameters render;
    SectionBlock sound;
    JobsParameters jobs;
    WorkforceParameters workforce;
    SectionBlock upgradeResources;
    SectionBlock shipyardUpgradeResources;
    SectionBlock wharfUpgradeResources;
    SectionBlock equipmentDockUpgradeResources;
    SectionBlock shipUpgradeResources;
    ProductionCheckParameters productionCheck;
    SectionBlock exclusionZones;
    SectionBlock droneModes;
    SectionBlock weaponModes;
    WeaponPointerParameters weaponPointer;
    StorageParameters storage;
    GodParameters god;
    InputParameters input;
    LoadoutParameters loadout;
    EquipmentModParameters equipmentMod;
    VoiceParameters voice;
    SectionBlock fightMusic;
    EnemyWarningParameters enemyWarning;
    SectionBlock playerAlert;
    ShieldImpactParameters shieldImpact;
    MissionsParameters missions;
    OrdersParameters orders;
    SectionBlock furnace;
    TugParameters tug;
    PresentationParameters presentation;
    CutsceneSceneParameters cutsceneScenes;
    CutsceneParameters cutscenes;
    HudParameters hud;
    SectionBlock prestige;
    // Phase 1.
    SectionBlock scriptParams;
    DockingParameters docking;
    EconomyParameters economy;
    MiningParameters mining;
    SectionBlock stationIcon;
    SectionBlock playerFirstPerson;
    // Phase 2.
    SectionBlock holomap;
    PlayerCameraParameters playerCamera;
    SectionBlock controlPanel;
    FirstPersonGeometryParameters playerFirstPersonGeometry;

private:
    // Defaults into every block; `all` includes the two blocks a reset leaves alone.
    void ResetBlocks(bool all);

    static inline std::atomic<const ZynLib::ColorMappingTable*> s_colorMap{nullptr};
};
