// data/parameterlistxml.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zynlib/math/curve.h"
#include "zynlib/containers/hashstring.h"

#include "zynlib/xml/lookupkeyname.h"
#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

// The element and attribute names of the parameters library, one list for the key ids and
// the name table. A section that gets its reader adds its names here.
#define VESK_PARAMETERS_XML_NAMES(X)                                                                    \
    /* sections */                                                                                      \
    X(Parameters, "parameters") /* the root */                                                       \
    X(Aicombat, "aicombat") X(Aiflight, "aiflight") X(Bonuscontent, "bonuscontent")                    \
    X(Building, "building") X(Combat, "combat") X(Controlpanel, "controlpanel")                        \
    X(Cutscenes, "cutscenes") X(Damagestate, "damagestate") X(Docking, "docking")                      \
    X(Dronemodes, "dronemodes") X(Drop, "drop") X(Economy, "economy") X(Enemywarning, "enemywarning")  \
    X(Engine, "engine") X(Environmentobject, "environmentobject") X(Equipmentdockupgraderesources,      \
    "equipmentdockupgraderesources") X(Equipmentmod, "equipmentmod") X(Exclusionzones, "exclusionzones") \
    X(Fightmusic, "fightmusic") X(Firstperson, "firstperson") X(Flight, "flight") X(Furnace, "furnace") \
    X(God, "god") X(Hazardwarning, "hazardwarning") X(Highlight, "highlight")                          \
    X(Hintpositions, "hintpositions") X(Holomap, "holomap") X(Hud, "hud") X(Input, "input")            \
    X(Jobs, "jobs") X(Loadout, "loadout") X(Longrangescan, "longrangescan") X(Lootmagnet, "lootmagnet") \
    X(Lowattentioncombat, "lowattentioncombat") X(Masstraffic, "masstraffic") X(Mining, "mining")      \
    X(Missions, "missions") X(Navigation, "navigation") X(Orders, "orders") X(Physics, "physics")      \
    X(Platformnavigation, "platformnavigation") X(Playeralert, "playeralert")                          \
    X(Playercamera, "playercamera") X(Playerfirstperson, "playerfirstperson")                          \
    X(Playerfirstpersongeometry, "playerfirstpersongeometry")                                          \
    X(Playerfirstpersonguidance, "playerfirstpersonguidance") X(Playerflight, "playerflight")          \
    X(Playerhelmet, "playerhelmet") X(Presentation, "presentation") X(Prestige, "prestige")            \
    X(Productioncheck, "productioncheck") X(Render, "render") X(Scanlevel, "scanlevel")                \
    X(Scriptparams, "scriptparams") X(Shieldimpact, "shieldimpact")                                    \
    X(Shipupgraderesources, "shipupgraderesources") X(Shipyardupgraderesources,                        \
    "shipyardupgraderesources") X(Signalleak, "signalleak") X(Sound, "sound")                          \
    X(Spaceflight, "spaceflight") X(Stationicon, "stationicon") X(Storage, "storage") X(Tug, "tug")     \
    X(Upgraderesources, "upgraderesources") X(Voice, "voice") X(Waypoint, "waypoint")                  \
    X(Weaponmodes, "weaponmodes") X(Weaponpointer, "weaponpointer")                                    \
    X(Wharfupgraderesources, "wharfupgraderesources") X(Workforce, "workforce")                        \
    /* inside the sections */                                                                           \
    X(Abortedbuilddrain, "abortedbuilddrain") X(Acceleration, "acceleration")                          \
    X(Accelerationscale, "accelerationscale") X(Additional, "additional") X(Analog, "analog")          \
    X(Attack, "attack") X(Attackrun, "attackrun") X(Backgroundcomm, "backgroundcomm") X(Base, "base")  \
    X(Black, "black") X(Buffer, "buffer") X(Build, "build") X(Builder, "builder") X(Buildstorage, "buildstorage")           \
    X(Category, "category") X(Chance, "chance") X(Checkinterval, "checkinterval")                      \
    X(Cleanup, "cleanup") X(Cluster, "cluster") X(Comm, "comm") X(Condense, "condense")                \
    X(Controllermouse, "controllermouse") X(Criticalwarelog, "criticalwarelog") X(Darktank, "darktank") \
    X(Decayrate, "decayrate") X(Decaydelay, "decaydelay") X(Decelerationscale, "decelerationscale")    \
    X(Default, "default") X(Defaultpercent, "defaultpercent") X(Defence, "defence") X(Delay, "delay")  \
    X(Digital, "digital") X(Direction, "direction") X(Distance, "distance") X(Dock, "dock")            \
    X(Enabled, "enabled") X(Factor, "factor") X(Failures, "failures") X(Fastcharge, "fastcharge")      \
    X(Fee, "fee") X(Fraction, "fraction") X(Galaxy, "galaxy") X(Gate, "gate") X(Habitation, "habitation") \
    X(High, "high") X(Highway, "highway") X(Highwayspeedscale, "highwayspeedscale") X(Hqtank, "hqtank")   \
    X(Illegalwares, "illegalwares") X(Insufficient, "insufficient") X(Interval, "interval") X(Legal, "legal") X(Level, "level")   \
    X(Limit, "limit") X(Limitenabled, "limitenabled") X(Logging, "logging") X(Loop, "loop") X(Low, "low") \
    X(Max, "max") X(Maxaimrangefactor, "maxaimrangefactor") X(Maxdelay, "maxdelay")                    \
    X(Maxdistance, "maxdistance") X(Maxduration, "maxduration")                                        \
    X(Maxextrashotrange, "maxextrashotrange") X(Maxfactor, "maxfactor") X(Maxgalaxy, "maxgalaxy")      \
    X(Maxlength, "maxlength") X(Maxshotrangefactor, "maxshotrangefactor") X(Maxspeed, "maxspeed")      \
    X(Maxwidth, "maxwidth") X(Madscore, "madscore") X(Medium, "medium") X(Min, "min") X(Minage, "minage") \
    X(Mindelay, "mindelay") X(Minpercentage, "minpercentage") X(Minvolume, "minvolume")                \
    X(Missile, "missile") X(Modulelimits, "modulelimits")            \
    X(Nearby, "nearby") X(Normalize, "normalize") X(Npcconnection, "npcconnection")                    \
    X(Npcdummy, "npcdummy") X(Npcface, "npcface") X(Npcship, "npcship") X(Object, "object")            \
    X(Other, "other") X(Overkillhitfactor, "overkillhitfactor") X(Percentage, "percentage")            \
    X(Pier, "pier") X(Player, "player") X(Playeronly, "playeronly") X(Point, "point")                  \
    X(Position, "position") X(Pricemodifier, "pricemodifier") X(Prices, "prices")                      \
    X(Processing, "processing") X(Product, "product") X(Production, "production") X(Quality, "quality") \
    X(Queuemax, "queuemax") X(Radar, "radar") X(Range, "range") X(Reactiontime, "reactiontime")        \
    X(Recovery, "recovery") X(Ref, "ref") X(Relativedistance, "relativedistance") X(Repeat, "repeat")  \
    X(Reservation, "reservation") X(Resource, "resource") X(Rounding, "rounding") X(Scale, "scale")    \
    X(Scenes, "scenes") X(Scrap, "scrap") X(Sector, "sector") X(Ship, "ship")                          \
    X(Shipsalefactor, "shipsalefactor") X(Skill, "skill") X(Skills, "skills") X(Space, "space")        \
    X(Spacereservation, "spacereservation") X(Speedcurve, "speedcurve") X(Speedfactor, "speedfactor")  \
    X(Speedscale, "speedscale") X(Start, "start") X(Station, "station") X(Step, "step")                \
    X(Subscriptiondurations, "subscriptiondurations") X(Target, "target") X(Template, "template")       \
    X(Threshold, "threshold") X(Timeout, "timeout") X(Trade, "trade") X(Tradecompleted, "tradecompleted") \
    X(Travelcost, "travelcost") X(Travelspeed, "travelspeed") X(Type, "type") X(Up, "up")              \
    X(Updaterange, "updaterange") X(Value, "value") X(Venture, "venture") X(Weapon, "weapon")          \
    X(Weaponglow, "weaponglow") X(Welfare, "welfare") X(Workforceinfluence, "workforceinfluence")      \
    X(Zone, "zone")                                                                                     \
    /* combat, space flight, physics, engine, loot magnet and loadout */                               \
    X(Additionalmass, "additionalmass") X(Align, "align") X(Ammo, "ammo") X(Angular, "angular")        \
    X(Attacker, "attacker") X(Autoaim, "autoaim") X(Beam, "beam") X(Cargo, "cargo")                    \
    X(Classes, "classes") X(Collisiondamage, "collisiondamage") X(Collisionstrength, "collisionstrength") \
    X(Coolingpenalty, "coolingpenalty") X(Density, "density") X(Despin, "despin")                      \
    X(Exitspeed, "exitspeed") X(Flightassistdisabled, "flightassistdisabled") X(Force, "force")        \
    X(Friction, "friction") X(Glow, "glow") X(Group, "group") X(Heat, "heat")                          \
    X(Hoverdistance, "hoverdistance") X(Hull, "hull") X(Hullnoshield, "hullnoshield")                  \
    X(Hullshield, "hullshield") X(Inertia, "inertia") X(Interrupttime, "interrupttime") X(Jet, "jet")  \
    X(Kill, "kill") X(Light, "light") X(Linear, "linear") X(Localhighway, "localhighway")              \
    X(Maxdecelduration, "maxdecelduration") X(Maxsize, "maxsize") X(Maxspeedfactor, "maxspeedfactor")  \
    X(Minacctime, "minacctime") X(Mindistance, "mindistance") X(Minimpulse, "minimpulse")              \
    X(Minsize, "minsize") X(Minspeed, "minspeed") X(Minthrustdiff, "minthrustdiff")                    \
    X(Octreeobject, "octreeobject") X(Oscillation, "oscillation") X(Period, "period") X(Pitch, "pitch") \
    X(Planetcollision, "planetcollision") X(Proximitytrigger, "proximitytrigger")                      \
    X(Quantity, "quantity") X(Radiusfactor, "radiusfactor") X(Relevanceduration, "relevanceduration")  \
    X(Resettime, "resettime") X(Restitution, "restitution") X(Rotation, "rotation") X(Shield, "shield") \
    X(Size, "size") X(Sizefactor, "sizefactor") X(Smallobject, "smallobject") X(Software, "software")  \
    X(Speed, "speed") X(Spinning, "spinning") X(Steeringcurve, "steeringcurve")                        \
    X(Strafeacclimit, "strafeacclimit") X(Strafespeedlimit, "strafespeedlimit")                        \
    X(Superhighway, "superhighway") X(Time, "time") X(Traveldrivestability, "traveldrivestability")    \
    X(Units, "units") X(Unpowered, "unpowered") X(Variation, "variation") X(Velocity, "velocity")      \
    X(Vortex, "vortex") X(Warning, "warning") X(Yaw, "yaw")                                           \
    /* workforce, production check, low-attention combat */                                           \
    X(Allocationfactor, "allocationfactor") X(Beamhitfactor, "beamhitfactor") X(Bonus, "bonus")        \
    X(Bullethitfactor, "bullethitfactor") X(Buildshortage, "buildshortage") X(Capacity, "capacity")    \
    X(Capshipfactor, "capshipfactor") X(Countermeasurefactor, "countermeasurefactor")                  \
    X(Dodgedelay, "dodgedelay") X(Dronebulletfactor, "dronebulletfactor")                              \
    X(Dronedamageamount, "dronedamageamount") X(Dronedistractionfactor, "dronedistractionfactor")      \
    X(Dronemissilefactor, "dronemissilefactor") X(Duration, "duration") X(Firingarea, "firingarea")    \
    X(Flag, "flag") X(Flakhitfactor, "flakhitfactor") X(General, "general") X(Growth, "growth")        \
    X(Guidedmissilehitfactor, "guidedmissilehitfactor") X(Hitchance, "hitchance")                      \
    X(Laserweaponfactor, "laserweaponfactor") X(Lastattackdodgethreshold, "lastattackdodgethreshold")  \
    X(Minspeedfactor, "minspeedfactor") X(Missilefirethreshold, "missilefirethreshold")                \
    X(Missilehitfactor, "missilehitfactor") X(Missileweaponfactor, "missileweaponfactor")              \
    X(Missmultiplier, "missmultiplier") X(Moduleturretchance, "moduleturretchance")                    \
    X(Nonviable, "nonviable") X(Population, "population") X(Rate, "rate")                              \
    X(Reportintermediates, "reportintermediates") X(Shieldgeneratorchance, "shieldgeneratorchance")    \
    X(Shortagefactor, "shortagefactor") X(Special, "special") X(Surfaceelementchance, "surfaceelementchance") \
    X(Surfaceelementexplosivechance, "surfaceelementexplosivechance")                                  \
    X(Surfaceelementfactor, "surfaceelementfactor") X(Sustain, "sustain") X(Transport, "transport")    \
    X(Trigger, "trigger") X(Turretfactor, "turretfactor") X(Turretfirechance, "turretfirechance")      \
    X(Update, "update")                                                                               \
    /* player flight */                                                                                \
    X(Aimassist, "aimassist") X(Angle, "angle") X(Button, "button") X(Cannotboost, "cannotboost")      \
    X(Controller, "controller") X(Curve, "curve") X(End, "end") X(Exponent, "exponent")                \
    X(Fadein, "fadein") X(Fadeout, "fadeout") X(Flightassistenabled, "flightassistenabled")            \
    X(Fullforward, "fullforward") X(Fullreverse, "fullreverse") X(Fullstop, "fullstop")                \
    X(Initial, "initial") X(Jpmfactor, "jpmfactor") X(Mouse, "mouse") X(Mousewheel, "mousewheel")      \
    X(Refobject, "refobject") X(Sticky, "sticky") X(Throttle, "throttle") X(Wall, "wall")              \
    X(Yawintoroll, "yawintoroll")                                                                      \
    /* AI flight */                                                                                    \
    X(Angles, "angles") X(Collision, "collision") X(Collisionavoidance, "collisionavoidance")          \
    X(Decayfactor, "decayfactor") X(Distancefactor, "distancefactor") X(Exittime, "exittime")          \
    X(Formation, "formation") X(Formations, "formations") X(Lookahead, "lookahead")                    \
    X(Maxdistancefactor, "maxdistancefactor") X(Maxturnradius, "maxturnradius")                        \
    X(Mobiletarget, "mobiletarget") X(Objectavoidance, "objectavoidance") X(Returntime, "returntime")  \
    X(Rotaccfactor, "rotaccfactor") X(Separation, "separation") X(Shape, "shape") X(Spline, "spline")  \
    X(Startboost, "startboost") X(Starttravel, "starttravel") X(Steering, "steering")                  \
    X(Steeringacc, "steeringacc") X(Steeringspeed, "steeringspeed") X(Stopboost, "stopboost")          \
    X(Stoptravel, "stoptravel") X(Strafeacc, "strafeacc") X(Strafespeed, "strafespeed")                \
    X(Thrustfactor, "thrustfactor") X(Tumble, "tumble") X(Turnradius, "turnradius")                   \
    /* helmet motion */                                                                                \
    X(Maxangles, "maxangles") X(Maxpos, "maxpos") X(Maxvel, "maxvel") X(Minvel, "minvel")              \
    X(Roll, "roll") X(Rx, "rx") X(Ry, "ry") X(Rz, "rz") X(AxisX, "x") X(AxisY, "y") X(AxisZ, "z")       \
    /* missile kinds */                                                                                \
    X(Dumbfire, "dumbfire") X(Guided, "guided") X(Id, "id") X(Tag, "tag") X(Tags, "tags")              \
    X(Torpedo, "torpedo")

namespace U {

// The parameters library format.
enum ParametersXML : int32_t {};

// Key ids of the format's names; 0 is the empty name, which stands for an unknown one.
namespace ParametersKey {
enum : int32_t {
    None = 0,
#define VESK_PARAMETERS_KEY(id, name) id,
    VESK_PARAMETERS_XML_NAMES(VESK_PARAMETERS_KEY)
#undef VESK_PARAMETERS_KEY
    Count
};
}  // namespace ParametersKey

inline constexpr size_t ParametersXMLCount = ParametersKey::Count;
using ParametersXMLTable = ZynLib::LookupKeyName<ParametersXML, ParametersXMLCount>;
using ParametersXMLNode = ZynLib::XMLNode;
using ParametersXMLFormat = ZynLib::XMLNodeBase<ParametersXMLNode, ParametersXMLTable, true, false>;
using ParametersXMLDoc = XMLDocBase<ParametersXMLFormat>;

// Reading the parameters library: every section reader uses these. The first child or
// attribute of a key counts. An absent attribute, or one with empty text, gives the
// default; numbers end at the first ";" and text that is no number gives the default too.
namespace ParameterRead {

// The first child with the key, or null (also for a null node).
const ParametersXMLNode* Child(const ParametersXMLNode* node, int32_t key);
// The attribute's text, or null when it is absent or empty.
const char* Text(const ParametersXMLNode& node, int32_t key);
// The attribute's text up to the first ";", without the blanks around it; empty when absent.
std::string_view Token(const ParametersXMLNode& node, int32_t key);

float Float(const ParametersXMLNode& node, int32_t key, float defaultValue);
double Double(const ParametersXMLNode& node, int32_t key, double defaultValue);
int32_t Int(const ParametersXMLNode& node, int32_t key, int32_t defaultValue);
uint32_t Unsigned(const ParametersXMLNode& node, int32_t key, uint32_t defaultValue);
// Decimal, or hexadecimal after "0x".
uint64_t LargeUnsigned(const ParametersXMLNode& node, int32_t key, uint64_t defaultValue);
int64_t LargeInt(const ParametersXMLNode& node, int32_t key, int64_t defaultValue);
// "1", "true", "yes" and "0", "false", "no" in any case; other words give the default.
bool Bool(const ParametersXMLNode& node, int32_t key, bool defaultValue);
std::string String(const ParametersXMLNode& node, int32_t key, const std::string& defaultValue);
// The key of the text; an absent attribute gives the key of the empty text.
ZynLib::SimpleHashString Key(const ParametersXMLNode& node, int32_t key);
// A curve element: "default" (the value without points) and "point" children with
// "position" and "value". The old points go first.
void Curve(const ParametersXMLNode& node, ZynLib::LinearCurve& curve);

}  // namespace ParameterRead

}  // namespace U
