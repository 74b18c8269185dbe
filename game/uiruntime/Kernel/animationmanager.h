// uiruntime/Kernel/animationmanager.h
#pragma once
#include <cstdint>

#include "uiruntime/Kernel/akarray.h"
#include "uiruntime/Kernel/element.h"

namespace Praxa {

class CPresentation;

constexpr uint32_t AK_KEYBITS = 30;

// One animated attribute of one element; its keys are contiguous in the key array.
struct STrack {
    static constexpr uint32_t STATE_ACTIVE = 0x1;
    static constexpr uint32_t STATE_DYNAMIC = 0x2;
    static constexpr uint32_t KEYCOUNT_SHIFT = 2;

    SElement* m_Element;
    uint32_t m_AttributeKey;
    uint32_t m_FirstKey;
    uint32_t m_State;

    uint32_t GetKeyCount() const { return m_State >> KEYCOUNT_SHIFT; }
};

// A key and the two control points that shape the segment to the next key.
struct SKey {
    float m_Time;
    float m_Value;
    float m_Control1Time;
    float m_Control1Value;
    float m_Control2Time;
    float m_Control2Value;
};

// All tracks and keys of a presentation in one block; evaluated once per frame.
class CAnimationManager {
public:
    explicit CAnimationManager(CPresentation& presentation) : m_Presentation(presentation) {}
    CAnimationManager(const CAnimationManager&) = delete;
    CAnimationManager& operator=(const CAnimationManager&) = delete;
    virtual ~CAnimationManager();

    // Writes every active track of every globally active element at the element's local time.
    void ExecuteTracks();
    void SetActive(SElement* element, uint32_t trackIndex, bool active);
    // Lets a dynamic track start from its attribute's current value.
    void UpdateDynamicKey(uint32_t trackIndex);
    bool FindTrackIndex(uint32_t& index, const SElement* element) const;
    // Gives each clone copies of its source's tracks (sharing their keys). False when memory is out.
    [[nodiscard]] bool CloneTracks(const CArray<SElement*>& sources, const CArray<SElement*>& clones);
    // The track's value at time t (milliseconds); 0 (reported) for a track without keys.
    float Evaluate(const STrack& track, float t) const;

    const STrack* GetTrack(uint32_t index) const;
    const SKey* GetKey(uint32_t index) const;
    uint32_t GetTrackCount() const { return m_TrackCount; }
    uint32_t GetKeyCount() const { return m_KeyCount; }

protected:
    // The tracks of one cloned element, copied at run time.
    struct STrackCloneBlock {
        STrackCloneBlock* m_Next;
        uint64_t m_Size;
        uint64_t m_TrackCount;
        STrack* Tracks() { return reinterpret_cast<STrack*>(this + 1); }
    };
    void ExecuteTrack(const STrack& track);

    CPresentation& m_Presentation;
    STrackCloneBlock* m_CloneHead = nullptr;
    STrackCloneBlock* m_CloneTail = nullptr;
    STrack* m_Tracks = nullptr;
    SKey* m_Keys = nullptr;
    uint64_t m_BlockSize = 0;
    uint32_t m_TrackCount = 0;
    uint32_t m_KeyCount = 0;
};

class CAnimationBuilder : public CAnimationManager {
public:
    static constexpr uint32_t INVALID_TRACK = 0xFFFFFFFFu;
    using CAnimationManager::CAnimationManager;

    [[nodiscard]] bool Reserve(uint32_t trackLimit, uint32_t keyLimit);
    // The new track's index, or INVALID_TRACK (reported) past the limits.
    uint32_t AddTrack(SElement* element, uint32_t attributeKey, bool active, bool dynamic);
    // Appends a key to the last track; refused (reported) past the limit, without a track, or
    // with a value that is not finite.
    [[nodiscard]] bool AddKey(float time, float value, float control1Time, float control1Value, float control2Time,
                              float control2Value);
    uint64_t GetBlockSize() const { return m_BlockSize; }

private:
    uint32_t m_TrackLimit = 0;
    uint32_t m_KeyLimit = 0;
};

// The segment parameter in [0, 1] that puts the Bezier time curve (t0, t1, t2, t3) at x; exposed for tests.
double SolveBezierTime(double t0, double t1, double t2, double t3, double x);

}  // namespace Praxa
