// universe/universeclass.h
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "universe/component.h"
#include "zynlib/core/refcountable.h"
#include "zynlib/xml/savegamexml.h"

namespace U {

class Galaxy;
class Macro;

// The universe parameters a custom game start may change; the defaults are those of a game
// without a game start.
struct UniverseSettings {
    bool ringHighways = true;
    bool linearHighways = true;
    float regionDamageFactor = 1.0f;
    float hiddenObjectStationFactor = 1.0f;
    float hiddenObjectRegionFactor = 1.0f;
    // (component class number, density) in order; a later pair for a class wins.
    std::vector<std::pair<int32_t, float>> objectDensities;
};

// The running game's universe object: its parameters and the galaxy it owns.
class UniverseClass {
public:
    // Without settings: the parameters of a game without a game start.
    UniverseClass();
    explicit UniverseClass(const UniverseSettings& settings);
    ~UniverseClass();
    UniverseClass(const UniverseClass&) = delete;
    UniverseClass& operator=(const UniverseClass&) = delete;

    // The running universe: the one made last that still exists; null when there is none.
    static UniverseClass* Get();

    Galaxy* GetGalaxy() const;
    // Takes a counted reference on the galaxy. A galaxy stored before is shut down and
    // released, so its tree goes with it.
    void SetGalaxy(Galaxy* galaxy);
    // Shuts the galaxy down and releases it.
    void Shutdown();

    // The per-frame step, first in the game's part of the frame: delivers the universe
    // events whose time has come.
    void Move();

    // Keeps a component alive while an in-world message refers to it: one more hold. False,
    // changing nothing, when the ID names no live component.
    bool HoldComponent(uint64_t id);
    // One hold less; the last one releases the component. False, changing nothing, when the
    // component was never held.
    bool ReleaseComponent(uint64_t id);
    // The holds on a component; 0 when it is not held.
    uint32_t GetHoldCount(uint64_t id) const;

    // Writes the content of the saved game's "universe" section: "parameters", then the
    // galaxy's component tree, then the kept sections. False when the writer failed, and
    // (logged, nothing written) for a universe without a galaxy, whose save could never load.
    bool Export(SaveXMLDoc& doc) const;
    // Reads the "universe" section of a saved game; pass 0 first, then pass 1. Pass 0 reads
    // the parameters, creates the galaxy's tree from the saved components and keeps the
    // sections of systems that are not part of the game yet, so that the next save writes
    // them back as they were; pass 1 marks the whole tree complete and turns the saved
    // identifiers of loaded objects in the kept sections into their current ones. False (logged) when the
    // section yields no galaxy or a part of it could not be read (a truncated or malformed
    // save); the galaxy is then gone again, so no half-read game stays behind.
    [[nodiscard]] bool Import(const ZynLib::XMLNode& universe, int pass);

    bool AreRingHighwaysOff() const { return ringHighwaysOff_; }
    bool AreLinearHighwaysOff() const { return linearHighwaysOff_; }
    float GetRegionDamageFactor() const { return regionDamageFactor_; }
    float GetHiddenObjectStationFactor() const { return hiddenObjectStationFactor_; }
    float GetHiddenObjectRegionFactor() const { return hiddenObjectRegionFactor_; }
    const std::map<int32_t, float>& GetObjectDensities() const { return objectDensities_; }
    // Factors per ware id; a ware without an entry has the factor 1. Keyed by the saved id
    // until the ware library exists to resolve it.
    const std::map<std::string, float>& GetYieldDensities() const { return yieldDensities_; }
    const std::map<std::string, float>& GetObjectYieldDensities() const { return objectYieldDensities_; }
    const std::map<std::string, float>& GetYieldReplenishTimes() const { return yieldReplenishTimes_; }
    // The saved sections of the systems that do not read them yet, in document order.
    const std::vector<ZynLib::XMLNode::Ptr>& GetKeptSections() const { return keptSections_; }
    // The macro of temporary zones ("tempzone"), or null when the content has none.
    const Macro* GetTempZoneMacro() const { return tempZoneMacro_; }
    // A new temporary zone, unconnected, for a sector that needs a zone where it has none.
    // None when the macro is missing, virtual or not of the zone class. The caller owns it.
    ZynLib::CountedPtr<Component> CreateTempZone();

    // Components without a parent that once had one; they keep their own cached data.
    void AddOrphan(Component* component) { orphans_.insert(component); }
    void RemoveOrphan(Component* component) { orphans_.erase(component); }
    bool IsOrphan(const Component* component) const { return orphans_.count(const_cast<Component*>(component)) != 0; }
    // Shut-down components: out of the orphans, waiting to be disposed of.
    void MoveToDisposal(Component* component);
    bool IsWaitingForDisposal(const Component* component) const {
        return disposal_.count(const_cast<Component*>(component)) != 0;
    }
    // A component leaves both sets for good.
    void ForgetComponent(Component* component);

private:
    void Init(const UniverseSettings* settings);
    void ExportParameters(SaveXMLNode& parameters) const;
    void ImportParameters(const SaveXMLNode& parameters);
    bool ImportGalaxy(const SaveXMLNode& component);
    bool KeepsSection(int32_t key) const;
    // Drops what a failed import read, the galaxy's tree with it.
    void DiscardImport();

    bool ringHighwaysOff_ = false;
    bool linearHighwaysOff_ = false;
    float regionDamageFactor_ = 1.0f;
    float hiddenObjectStationFactor_ = 1.0f;
    float hiddenObjectRegionFactor_ = 1.0f;
    std::map<int32_t, float> objectDensities_;
    std::map<std::string, float> yieldDensities_;
    std::map<std::string, float> objectYieldDensities_;
    std::map<std::string, float> yieldReplenishTimes_;
    std::vector<ZynLib::XMLNode::Ptr> keptSections_;
    const Macro* tempZoneMacro_ = nullptr;
    ZynLib::CountedPtr<Component> galaxy_;
    // Held components by address, each entry holding one counted reference.
    std::map<Component*, std::pair<ZynLib::CountedPtr<Component>, uint32_t>> held_;
    std::set<Component*> orphans_;
    std::set<Component*> disposal_;
};

}  // namespace U
