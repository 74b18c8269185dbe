// tables/componentxmltable.cpp
#include "tables/componentxmltable.h"

#include <iterator>
#include <string_view>

namespace U {

namespace {

// The id of a name is its position in this list. The list is nearly alphabetical, but
// "maxvalue" (393) stands before "maxtime" (394): ids, not the alphabet, decide.
constexpr ZynLib::LookupKeySource kComponentXMLRows[] = {
    {"", 0}, {"a", 1}, {"abort", 2}, {"absolute", 3}, {"accel", 4}, {"acceleration", 5}, {"accelerator", 6},
    {"access", 7}, {"accfactors", 8}, {"account", 9}, {"activation", 10}, {"active", 11}, {"actor", 12},
    {"adsign", 13}, {"adsignobject", 14}, {"agility", 15}, {"ai", 16}, {"alias", 17}, {"all", 18}, {"allow", 19},
    {"allowbuild", 20}, {"allowtrade", 21}, {"allowunits", 22}, {"ambient", 23}, {"ambienteffectdamage", 24},
    {"ammoreloadfinished", 25}, {"ammoreloadstarted", 26}, {"ammunition", 27}, {"amount", 28}, {"angle", 29},
    {"angular", 30}, {"animation", 31}, {"animations", 32}, {"anomaly", 33}, {"area", 34}, {"areadamage", 35},
    {"arealight", 36}, {"areax", 37}, {"areay", 38}, {"atmopart", 39}, {"atmosphere", 40}, {"attach", 41},
    {"attack", 42}, {"attributes", 43}, {"audiolog", 44}, {"autoaim", 45}, {"autodelete", 46},
    {"autoreloaddelay", 47}, {"b", 48}, {"background", 49}, {"backgroundcolor", 50}, {"barrelamount", 51},
    {"basecost", 52}, {"basename", 53}, {"basepos", 54}, {"batch", 55}, {"behavior", 56}, {"bias", 57},
    {"bigfight", 58}, {"bigobjectimpact", 59}, {"blendintime", 60}, {"blendouttime", 61}, {"blendtime", 62},
    {"boarding", 63}, {"boarding_attempt", 64}, {"boarding_success", 65}, {"bomb", 66}, {"bone", 67},
    {"bonemod", 68}, {"bonemods", 69}, {"boneroot", 70}, {"bones", 71}, {"bonus", 72}, {"bookmark", 73},
    {"boost", 74}, {"boostcharging", 75}, {"boostfactors", 76}, {"boosting", 77}, {"boosting_lfe", 78},
    {"border", 79}, {"boundaries", 80}, {"boundary", 81}, {"bounty", 82}, {"box", 83}, {"breathing", 84},
    {"budget", 85}, {"build", 86}, {"builder", 87}, {"buildstorage", 88}, {"bullet", 89}, {"burst", 90},
    {"camacc", 91}, {"camera", 92}, {"camspeed", 93}, {"capacity", 94}, {"capture", 95}, {"cargo", 96},
    {"cargotube", 97}, {"carry", 98}, {"center", 99}, {"chance", 100}, {"change", 101}, {"character", 102},
    {"charge", 103}, {"chargetime", 104}, {"charging", 105}, {"claim", 106}, {"claimable", 107}, {"class", 108},
    {"classes", 109}, {"clip", 110}, {"clothing", 111}, {"coast", 112}, {"collect", 113}, {"collision", 114},
    {"collisionmassmultiplier", 115}, {"color", 116}, {"commable", 117}, {"comment", 118}, {"compatible", 119},
    {"component", 120}, {"components", 121}, {"condensate", 122}, {"configuration", 123}, {"connection", 124},
    {"connections", 125}, {"construction", 126}, {"container", 127}, {"contested", 128}, {"continuity", 129},
    {"controller", 130}, {"controlpanel", 131}, {"controls", 132}, {"cooldelay", 133}, {"cooldown", 134},
    {"coolrate", 135}, {"costinterval", 136}, {"counter", 137}, {"countermeasure", 138}, {"cover", 139},
    {"createoctree", 140}, {"crew", 141}, {"crouching", 142}, {"crouchstep", 143}, {"crystal", 144}, {"curve", 145},
    {"cycle", 146}, {"cycles", 147}, {"cylinder", 148}, {"damage", 149}, {"damagecurves", 150},
    {"damagedisabletime", 151}, {"data", 152}, {"dataset", 153}, {"datavault", 154}, {"deactivation", 155},
    {"debug", 156}, {"decalfaction", 157}, {"decay", 158}, {"decel", 159}, {"deceleration", 160},
    {"decelerationcurve", 161}, {"decreaserate", 162}, {"default", 163}, {"defaults", 164}, {"defuse", 165},
    {"defuser", 166}, {"delay", 167}, {"depletionrate", 168}, {"deployable", 169}, {"description", 170},
    {"destination", 171}, {"detach", 172}, {"direct", 173}, {"disabled", 174}, {"dismantleicon", 175},
    {"disruptionstability", 176}, {"distance", 177}, {"distribute", 178}, {"dock", 179}, {"docksize", 180},
    {"drag", 181}, {"drop", 182}, {"duration", 183}, {"dynamic", 184}, {"easein", 185}, {"easeout", 186},
    {"economy", 187}, {"effect", 188}, {"effectemitters", 189}, {"effects", 190}, {"efficiency", 191},
    {"emitter", 192}, {"emotion", 193}, {"emotions", 194}, {"end", 195}, {"energy", 196}, {"engine", 197},
    {"enginearticulation", 198}, {"enginedetail", 199}, {"enterable", 200}, {"entered", 201}, {"entry", 202},
    {"environment", 203}, {"envprobe", 204}, {"envprobes", 205}, {"equip", 206}, {"event", 207}, {"events", 208},
    {"exact", 209}, {"exclude", 210}, {"exit", 211}, {"experienced", 212}, {"exploration", 213}, {"explosion", 214},
    {"explosiondamage", 215}, {"explosioneffect", 216}, {"extension", 217}, {"extensionexclusivejobs", 218},
    {"external", 219}, {"eyeposition", 220}, {"eyepositions", 221}, {"facemod", 222}, {"facemods", 223},
    {"faction", 224}, {"factionhqicon", 225}, {"factionlogic", 226}, {"factor", 227}, {"fade", 228},
    {"falloff", 229}, {"fallstep", 230}, {"far", 231}, {"female", 232}, {"fightmusic", 233},
    {"firewhenfullcharge", 234}, {"firing", 235}, {"fixed", 236}, {"flight", 237}, {"focus", 238}, {"follow", 239},
    {"followcam", 240}, {"font", 241}, {"fontsize", 242}, {"force", 243}, {"forcecooldownaftershot", 244},
    {"forward", 245}, {"forward_boost", 246}, {"forward_travel", 247}, {"fov", 248}, {"frame", 249},
    {"friendfoe", 250}, {"fromcrouch", 251}, {"full", 252}, {"g", 253}, {"gas", 254}, {"gate", 255},
    {"gatherrate", 256}, {"generated", 257}, {"geology", 258}, {"geometry", 259}, {"global", 260}, {"glow", 261},
    {"god", 262}, {"gradientindex", 263}, {"gridsize", 264}, {"group", 265}, {"groups", 266}, {"growthrate", 267},
    {"guided", 268}, {"hack", 269}, {"hackable", 270}, {"halign", 271}, {"haswaveprotection", 272},
    {"hazardtime", 273}, {"head", 274}, {"heat", 275}, {"heatwhilecharging", 276}, {"heavybreathing", 277},
    {"heavyfallstep", 278}, {"height", 279}, {"hidden", 280}, {"highres", 281}, {"highspeed", 282},
    {"highwayambient", 283}, {"highwayedgeambient", 284}, {"hittable", 285}, {"holder", 286}, {"horizontal", 287},
    {"hudicon", 288}, {"hull", 289}, {"hulldecay", 290}, {"icon", 291}, {"id", 292}, {"identification", 293},
    {"ikdetail", 294}, {"image", 295}, {"immune", 296}, {"impact", 297}, {"impactindicator", 298},
    {"impactindicator_aft", 299}, {"importance", 300}, {"in_tangent_type", 301}, {"inactiveicon", 302},
    {"inactivename", 303}, {"increaserate", 304}, {"index", 305}, {"indicator", 306}, {"inertia", 307},
    {"influence", 308}, {"influencelist", 309}, {"initial", 310}, {"inlength", 311}, {"innerrange", 312},
    {"inside", 313}, {"instanced", 314}, {"instances", 315}, {"insufficient", 316}, {"integrated", 317},
    {"intensity", 318}, {"intentional", 319}, {"internalsound", 320}, {"interval", 321}, {"invert", 322},
    {"invulnerable", 323}, {"item", 324}, {"jerk", 325}, {"job", 326}, {"jobs", 327}, {"jpm", 328}, {"jump", 329},
    {"key", 330}, {"kill", 331}, {"killchild", 332}, {"known", 333}, {"knownto", 334}, {"landing", 335},
    {"landmark", 336}, {"launch", 337}, {"launchspread", 338}, {"layer", 339}, {"layers", 340}, {"left", 341},
    {"leftclavicle", 342}, {"lefteye", 343}, {"lefthand", 344}, {"lenientfireallowance", 345}, {"lenseffect", 346},
    {"level", 347}, {"licence", 348}, {"lifetime", 349}, {"light", 350}, {"lightanimation", 351},
    {"lightanimations", 352}, {"lighteffect", 353}, {"lights", 354}, {"limits", 355}, {"linear", 356},
    {"link", 357}, {"links", 358}, {"liquid", 359}, {"loadout", 360}, {"loadouts", 361}, {"local", 362},
    {"location", 363}, {"lock", 364}, {"locked", 365}, {"lod", 366}, {"lods", 367}, {"longrange", 368},
    {"longrangescan", 369}, {"lookat", 370}, {"loop", 371}, {"macro", 372}, {"macros", 373}, {"madweight", 374},
    {"makerrace", 375}, {"map", 376}, {"mapchannel", 377}, {"mapicon", 378}, {"mass", 379}, {"match", 380},
    {"material", 381}, {"materials", 382}, {"max", 383}, {"maxamount", 384}, {"maxangle", 385}, {"maxhits", 386},
    {"maxlevel", 387}, {"maxmadscore", 388}, {"maxpopulation", 389}, {"maxrange", 390}, {"maxsize", 391},
    {"maxspeed", 392}, {"maxvalue", 393}, {"maxtime", 394}, {"medium", 395}, {"message", 396}, {"method", 397},
    {"middleeye", 398}, {"midrange", 399}, {"min", 400}, {"minamount", 401}, {"minduration", 402}, {"mine", 403},
    {"mining", 404}, {"miningnode", 405}, {"minlevel", 406}, {"minrange", 407}, {"minsize", 408}, {"minspeed", 409},
    {"minweight", 410}, {"missile", 411}, {"mix", 412}, {"mk", 413}, {"mobile", 414}, {"mode", 415}, {"model", 416},
    {"modelgroups", 417}, {"models", 418}, {"modification", 419}, {"modifiers", 420}, {"modular", 421},
    {"module", 422}, {"moon", 423}, {"moons", 424}, {"movement", 425}, {"multiplier", 426}, {"music", 427},
    {"name", 428}, {"nameoverride", 429}, {"navbeacon", 430}, {"navigation", 431}, {"near", 432}, {"next", 433},
    {"noscrap", 434}, {"noshield", 435}, {"npc", 436}, {"offset", 437}, {"oldjerk", 438}, {"omni", 439},
    {"oncollision", 440}, {"opaque", 441}, {"opening", 442}, {"optimalprocessorunits", 443}, {"optional", 444},
    {"orbit", 445}, {"out_tangent_type", 446}, {"outerrange", 447}, {"outlength", 448}, {"outside", 449},
    {"overflow", 450}, {"overheat", 451}, {"overheatcooldelay", 452}, {"overheatdamage", 453},
    {"overrideanimations", 454}, {"owner", 455}, {"ownership", 456}, {"oxygen", 457}, {"page", 458}, {"paint", 459},
    {"parallaxcorrection", 460}, {"param", 461}, {"param1", 462}, {"param2", 463}, {"param3", 464}, {"param4", 465},
    {"parameter", 466}, {"parent", 467}, {"parentbone", 468}, {"part", 469}, {"partiallyunlockedicon", 470},
    {"particleemitters", 471}, {"parts", 472}, {"passphonemes", 473}, {"path", 474}, {"paths", 475},
    {"people", 476}, {"percent", 477}, {"persist", 478}, {"personal", 479}, {"phase", 480}, {"phases", 481},
    {"physics", 482}, {"ping", 483}, {"pitch", 484}, {"pivot", 485}, {"pivotoffset", 486}, {"plan", 487},
    {"planet", 488}, {"planets", 489}, {"plannedselfdestruct", 490}, {"platformcapacity", 491}, {"player", 492},
    {"playercoverable", 493}, {"playeronly", 494}, {"playertradeoffer", 495}, {"plotsize", 496}, {"point", 497},
    {"police", 498}, {"population", 499}, {"position", 500}, {"positions", 501}, {"pow", 502}, {"power", 503},
    {"predecessor", 504}, {"prefab", 505}, {"preset", 506}, {"prestige", 507}, {"primary", 508}, {"priority", 509},
    {"product", 510}, {"production", 511}, {"products", 512}, {"profile", 513}, {"prop", 514}, {"propagation", 515},
    {"properties", 516}, {"purpose", 517}, {"quality", 518}, {"quantity", 519}, {"quaternion", 520}, {"queue", 521},
    {"qw", 522}, {"qx", 523}, {"qy", 524}, {"qz", 525}, {"r", 526}, {"race", 527}, {"radar", 528}, {"radius", 529},
    {"ramp_in", 530}, {"ramp_out", 531}, {"random", 532}, {"range", 533}, {"rate", 534}, {"ratio", 535},
    {"realtimeupdate", 536}, {"recharge", 537}, {"rechargedelay", 538}, {"rechargerate", 539}, {"recoil", 540},
    {"recyclable", 541}, {"reenable", 542}, {"ref", 543}, {"referenceable", 544}, {"region", 545},
    {"regiondamage", 546}, {"regiondrain", 547}, {"relation", 548}, {"release", 549}, {"reload", 550},
    {"removaltime", 551}, {"remove", 552}, {"render", 553}, {"repair", 554}, {"repeat", 555}, {"reposition", 556},
    {"requirefullcharge", 557}, {"research", 558}, {"resilience", 559}, {"resistance", 560}, {"resource", 561},
    {"resourcearea", 562}, {"resourceareas", 563}, {"resourcebounds", 564}, {"resourceprobe", 565},
    {"resources", 566}, {"restitution", 567}, {"restricted", 568}, {"restriction", 569}, {"restrictions", 570},
    {"retarget", 571}, {"retargetanim", 572}, {"retargetrange", 573}, {"reverse", 574}, {"reversecurve", 575},
    {"revision", 576}, {"ricochet", 577}, {"rightclavicle", 578}, {"righteye", 579}, {"righthand", 580},
    {"ring", 581}, {"role", 582}, {"roll", 583}, {"room", 584}, {"root", 585}, {"rotaroundcenter", 586},
    {"rotate", 587}, {"rotation", 588}, {"rotationacceleration", 589}, {"rotationspeed", 590}, {"run", 591},
    {"running", 592}, {"runstep", 593}, {"rx", 594}, {"ry", 595}, {"rz", 596}, {"satellite", 597}, {"scale", 598},
    {"scan", 599}, {"scanner", 600}, {"scrapware", 601}, {"scuttle", 602}, {"secondary", 603}, {"secrecy", 604},
    {"security", 605}, {"seed", 606}, {"sefx_damage_high", 607}, {"sefx_damage_low", 608},
    {"sefx_damage_medium", 609}, {"sefx_hack_disabled", 610}, {"sefx_red_alert", 611}, {"sefx_shield", 612},
    {"sefx_yellow_alert", 613}, {"select", 614}, {"selection", 615}, {"selfdestruct", 616},
    {"selfdestructmintime", 617}, {"selfdestructtimediff", 618}, {"sellable", 619}, {"sequence", 620},
    {"sequences", 621}, {"set", 622}, {"sets", 623}, {"settlements", 624}, {"shaderparam", 625},
    {"shaderparams", 626}, {"shadow", 627}, {"shadowrange", 628}, {"shake", 629}, {"shield", 630},
    {"shieldcharged", 631}, {"shieldcharging", 632}, {"shielddisruption", 633}, {"shieldedsurface", 634},
    {"shields", 635}, {"ship", 636}, {"ship_m", 637}, {"ship_s", 638}, {"shipdetail", 639}, {"shipspeedcap", 640},
    {"shortage", 641}, {"shortname", 642}, {"shortvariation", 643}, {"shotangle", 644}, {"showactivestate", 645},
    {"showroom", 646}, {"sign", 647}, {"signalleak", 648}, {"single", 649}, {"size", 650}, {"size_raw", 651},
    {"skeleton", 652}, {"slide_horizontal", 653}, {"slide_vertical", 654}, {"slot", 655}, {"slow", 656},
    {"slowwalk", 657}, {"smallfight", 658}, {"software", 659}, {"solid", 660}, {"sound", 661},
    {"sound_environment", 662}, {"sound_occlusion", 663}, {"soundcontext", 664}, {"sounds", 665}, {"source", 666},
    {"space", 667}, {"spacesuit", 668}, {"specular", 669}, {"specularintensity", 670}, {"speed", 671},
    {"speedfactors", 672}, {"sphere", 673}, {"splineposition", 674}, {"spot", 675}, {"spotattenuation", 676},
    {"stability", 677}, {"stabilization", 678}, {"stage", 679}, {"stance", 680}, {"stances", 681}, {"star", 682},
    {"start", 683}, {"starteffect", 684}, {"startsound", 685}, {"startthrust", 686}, {"stat", 687}, {"state", 688},
    {"statistics", 689}, {"steering", 690}, {"steeringcurve", 691}, {"sticktime", 692}, {"stop", 693},
    {"storage", 694}, {"strafe", 695}, {"strafe_horizontal", 696}, {"strafe_vertical", 697}, {"strafecurve", 698},
    {"strength", 699}, {"string", 700}, {"strong", 701}, {"subname", 702}, {"suffocating", 703}, {"sun", 704},
    {"sunlight", 705}, {"suns", 706}, {"supply", 707}, {"surface", 708}, {"surfaceelement", 709},
    {"suspensemusic", 710}, {"sustain", 711}, {"sustained", 712}, {"swarm", 713}, {"system", 714}, {"tag", 715},
    {"tags", 716}, {"tangent", 717}, {"target", 718}, {"targetable", 719}, {"targets", 720}, {"tension", 721},
    {"terraforming", 722}, {"tertiary", 723}, {"text", 724}, {"texture", 725}, {"theme", 726}, {"thewave", 727},
    {"threatscore", 728}, {"threshold", 729}, {"throttle", 730}, {"thrust", 731}, {"thruster", 732}, {"time", 733},
    {"timediff", 734}, {"kairon", 735}, {"timeoffset", 736}, {"timeout", 737}, {"tocrouch", 738},
    {"tolerance", 739}, {"trade", 740}, {"trader", 741}, {"trailemitters", 742}, {"transition", 743},
    {"transitions", 744}, {"translationacceleration", 745}, {"translationspeed", 746}, {"travel", 747},
    {"travelcharging", 748}, {"traveldrive", 749}, {"traveldrivestability", 750}, {"travelfactors", 751},
    {"traveling", 752}, {"trigger", 753}, {"triggerobject", 754}, {"triggerpart", 755}, {"tug", 756},
    {"turret", 757}, {"turrets", 758}, {"tx", 759}, {"ty", 760}, {"type", 761}, {"tz", 762}, {"undock", 763},
    {"unique", 764}, {"unit", 765}, {"unlockedicon", 766}, {"unrepairable", 767}, {"upgrade", 768},
    {"upgrades", 769}, {"uselandinggear", 770}, {"usemasstraffic", 771}, {"useplanname", 772},
    {"usetodockpos", 773}, {"uv_animation", 774}, {"uv_animations", 775}, {"uv_property", 776}, {"valign", 777},
    {"value", 778}, {"values", 779}, {"variation", 780}, {"velocity", 781}, {"ventureronly", 782}, {"version", 783},
    {"vertical", 784}, {"video", 785}, {"virtual", 786}, {"virtualmacros", 787}, {"visible", 788}, {"volume", 789},
    {"walk", 790}, {"walkable", 791}, {"walking", 792}, {"walkstep", 793}, {"wall", 794}, {"ware", 795},
    {"wares", 796}, {"warningtime", 797}, {"waypoint", 798}, {"waypoints", 799}, {"weapon", 800},
    {"weapongroups", 801}, {"weaponmode", 802}, {"weapons", 803}, {"weight", 804}, {"width", 805},
    {"workforce", 806}, {"world", 807}, {"worlds", 808}, {"wrapper", 809}, {"wreck", 810}, {"wreckintegrated", 811},
    {"x", 812}, {"y", 813}, {"yaw", 814}, {"z", 815}, {"zone", 816}, {"zoom", 817},
    {"", int32_t(ComponentXMLCount)},   // end record
};
static_assert(std::size(kComponentXMLRows) == ComponentXMLCount + 1);

constexpr bool Names(int32_t id, std::string_view name) {
    return kComponentXMLRows[id].id == id && std::string_view(kComponentXMLRows[id].name) == name;
}
static_assert(Names(393, "maxvalue") && Names(394, "maxtime"));
static_assert(Names(ComponentKey::Alias, "alias") && Names(ComponentKey::Class, "class") &&
              Names(ComponentKey::Component, "component") && Names(ComponentKey::Components, "components") &&
              Names(ComponentKey::Connection, "connection") && Names(ComponentKey::Connections, "connections") &&
              Names(ComponentKey::Macro, "macro") && Names(ComponentKey::Macros, "macros") &&
              Names(ComponentKey::Name, "name") && Names(ComponentKey::Path, "path") &&
              Names(ComponentKey::Properties, "properties") && Names(ComponentKey::Ref, "ref") &&
              Names(ComponentKey::Referenceable, "referenceable") &&
              Names(ComponentKey::Tags, "tags") && Names(ComponentKey::Virtual, "virtual"));

}  // namespace

// Function-local, like every registration table: a static initialiser elsewhere that asks
// for it finds it built, whatever order the linker gave the initialisers.
const ComponentXMLNameTable& GetComponentXMLTable() {
    static const ComponentXMLNameTable table("ComponentXML", ComponentXML{}, "", kComponentXMLRows);
    return table;
}

void InitComponentXMLTable() { GetComponentXMLTable(); }

}  // namespace U
