#include "uiruntime/Kernel/animationmanager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "uiruntime/Kernel/presentation.h"

namespace Praxa {

namespace {
constexpr double kEpsilon = 1e-9;

int SolveQuadratic(double a2, double a1, double a0, double (&roots)[3]) {
    const double b = a1 / (2 * a2);
    const double d = b * b - a0 / a2;
    if (d <= -kEpsilon) return 0;
    if (d < kEpsilon) {
        roots[0] = -b;
        return 1;
    }
    const double s = std::sqrt(d);
    roots[0] = s - b;
    roots[1] = -s - b;
    return 2;
}

int SolveCubic(double a3, double a2, double a1, double a0, double (&roots)[3]) {
    const double c = a2 / a3;
    const double q = (a0 / a3 + 2 * c * c * c / 27 - (a1 / a3) * c / 3) / 2;
    const double p = (a1 / a3 - c * c / 3) / 3;
    const double d = q * q + p * p * p;
    int count;
    if (std::fabs(d) < kEpsilon) {
        if (q <= -kEpsilon) {
            const double u = std::cbrt(-q);
            roots[0] = 2 * u;
            roots[1] = -u;
            count = 2;
        } else if (q < kEpsilon) {
            roots[0] = 0;
            count = 1;
        } else {
            const double u = std::cbrt(q);
            roots[0] = -2 * u;
            roots[1] = u;
            count = 2;
        }
    } else if (d >= kEpsilon) {
        const double s = std::sqrt(d);
        roots[0] = std::cbrt(s - q) - std::cbrt(s + q);
        count = 1;
    } else {
        // Rounding can push the ratio just outside [-1, 1], where acos has no answer.
        const double ratio = std::clamp(-q / std::sqrt(-p * p * p), -1.0, 1.0);
        const double theta = std::acos(ratio) / 3;
        const double m = 2 * std::sqrt(-p);
        roots[0] = m * std::cos(theta);
        roots[1] = -m * std::cos(theta + M_PI / 3);
        roots[2] = -m * std::cos(theta - M_PI / 3);
        count = 3;
    }
    for (int i = 0; i < count; ++i) roots[i] -= c / 3;
    return count;
}
}  // namespace

double SolveBezierTime(double t0, double t1, double t2, double t3, double x) {
    const double a3 = -t0 + 3 * t1 - 3 * t2 + t3;
    const double a2 = 3 * t0 - 6 * t1 + 3 * t2;
    const double a1 = -3 * t0 + 3 * t1;
    const double a0 = t0 - x;
    double roots[3] = {};
    if (a3 != 0) {
        const int count = SolveCubic(a3, a2, a1, a0, roots);
        return roots[count / 3];
    }
    if (a2 != 0) {
        const int count = SolveQuadratic(a2, a1, a0, roots);
        return count ? roots[count / 2] : 0;
    }
    if (a1 != 0) return -a0 / a1;
    return 0;
}

CAnimationManager::~CAnimationManager() {
    AK_FREE(m_Tracks, m_BlockSize);
    for (STrackCloneBlock* block = m_CloneHead; block;) {
        STrackCloneBlock* next = block->m_Next;
        AK_FREE(block, block->m_Size);
        block = next;
    }
}

const STrack* CAnimationManager::GetTrack(uint32_t index) const {
    if (!AK_CHECK(index < m_TrackCount, "inTrackIndex < m_TrackCount")) return nullptr;
    return &m_Tracks[index];
}

const SKey* CAnimationManager::GetKey(uint32_t index) const {
    if (!AK_CHECK(index < m_KeyCount, "inKeyIndex < m_KeyCount")) return nullptr;
    return &m_Keys[index];
}

float CAnimationManager::Evaluate(const STrack& track, float t) const {
    const uint32_t count = track.GetKeyCount();
    if (!AK_CHECK(count > 0, "inTrack.m_KeyCount > 0")) return 0;
    const SKey* keys = m_Keys + track.m_FirstKey;
    if (count < 2 || t < keys[0].m_Time) return keys[0].m_Value;
    uint32_t next = 0;
    while (next < count && keys[next].m_Time <= t) ++next;
    if (next == count) return keys[count - 1].m_Value;
    const SKey& a = keys[next - 1];
    const SKey& b = keys[next];
    double h;
    if (a.m_Control1Time != 0 || a.m_Control2Time != 0) {
        h = SolveBezierTime(a.m_Time, a.m_Control1Time, a.m_Control2Time, b.m_Time, t);
        // A solve that went non-finite (degenerate control times) falls back to the straight line.
        if (!std::isfinite(h)) h = std::clamp((double(t) - a.m_Time) / (double(b.m_Time) - a.m_Time), 0.0, 1.0);
        if (h <= 0) return a.m_Value;
        if (h >= 1) return b.m_Value;
    } else {
        h = (double(t) - a.m_Time) / (double(b.m_Time) - a.m_Time);
    }
    const double g = 1 - h;
    return float(g * g * g * a.m_Value + 3 * h * g * g * a.m_Control1Value + 3 * h * h * g * a.m_Control2Value +
                 h * h * h * b.m_Value);
}

void CAnimationManager::ExecuteTrack(const STrack& track) {
    CElementManager& elements = m_Presentation.GetElementManager();
    if (!(track.m_State & STrack::STATE_ACTIVE) || track.GetKeyCount() == 0 || !elements.GetGlobalActive(track.m_Element))
        return;
    UAttributeValue value{};
    value.m_Float = Evaluate(track, float(track.m_Element->m_LocalTime));
    elements.SetAttribute(track.m_Element, track.m_AttributeKey, value);
}

void CAnimationManager::ExecuteTracks() {
    for (uint32_t i = 0; i < m_TrackCount; ++i) ExecuteTrack(m_Tracks[i]);
    for (STrackCloneBlock* block = m_CloneHead; block; block = block->m_Next)
        for (uint64_t i = 0; i < block->m_TrackCount; ++i) ExecuteTrack(block->Tracks()[i]);
}

namespace {
void SetTrackActive(STrack& track, bool active) {
    track.m_State = active ? (track.m_State | STrack::STATE_ACTIVE) : (track.m_State & ~STrack::STATE_ACTIVE);
}
}  // namespace

void CAnimationManager::SetActive(SElement* element, uint32_t trackIndex, bool active) {
    if (element && (element->m_Flags & ELEMENTFLAG_CLONE)) {
        for (STrackCloneBlock* block = m_CloneHead; block; block = block->m_Next) {
            if (block->m_TrackCount == 0 || block->Tracks()[0].m_Element != element) continue;
            if (AK_CHECK(trackIndex < block->m_TrackCount, "inTrackIndex < theTrackClone->m_TrackCount"))
                SetTrackActive(block->Tracks()[trackIndex], active);
            return;
        }
        return;
    }
    if (!AK_CHECK(trackIndex < m_TrackCount, "inTrackIndex < m_TrackCount")) return;
    SetTrackActive(m_Tracks[trackIndex], active);
}

bool CAnimationManager::CloneTracks(const CArray<SElement*>& sources, const CArray<SElement*>& clones) {
    if (!AK_CHECK(sources.GetCount() == clones.GetCount(), "sources and clones pair up")) return false;
    for (size_t i = 0; i < sources.GetCount(); ++i) {
        SElement* source = sources[i];
        uint64_t count = 0;
        auto visit = [&](auto&& take) {
            for (uint32_t t = 0; t < m_TrackCount; ++t)
                if (m_Tracks[t].m_Element == source) take(m_Tracks[t]);
            if (source->m_Flags & ELEMENTFLAG_CLONE)
                for (STrackCloneBlock* block = m_CloneHead; block; block = block->m_Next)
                    for (uint64_t t = 0; t < block->m_TrackCount; ++t)
                        if (block->Tracks()[t].m_Element == source) take(block->Tracks()[t]);
        };
        visit([&](const STrack&) { ++count; });
        if (count == 0) continue;
        const uint64_t size = sizeof(STrackCloneBlock) + count * sizeof(STrack);
        auto* block = static_cast<STrackCloneBlock*>(AK_ALLOC(size_t(size), "UINT8[]"));
        if (!block) return false;
        *block = STrackCloneBlock{nullptr, size, count};
        uint64_t n = 0;
        visit([&](const STrack& track) {
            STrack copy = track;
            copy.m_Element = clones[i];
            block->Tracks()[n++] = copy;
        });
        (m_CloneTail ? m_CloneTail->m_Next : m_CloneHead) = block;
        m_CloneTail = block;
    }
    return true;
}

void CAnimationManager::UpdateDynamicKey(uint32_t trackIndex) {
    if (!AK_CHECK(trackIndex < m_TrackCount, "inTrackIndex < m_TrackCount")) return;
    const STrack& track = m_Tracks[trackIndex];
    if (!(track.m_State & STrack::STATE_DYNAMIC) || track.GetKeyCount() == 0) return;
    UAttributeValue current{};
    // Without the attribute the track keeps its authored start.
    if (!m_Presentation.GetElementManager().GetAttribute(track.m_Element, track.m_AttributeKey, current)) return;
    const float x = current.m_Float;
    if (!std::isfinite(x)) return;
    SKey& k0 = m_Keys[track.m_FirstKey];
    if (track.GetKeyCount() >= 2) {
        const SKey& k1 = m_Keys[track.m_FirstKey + 1];
        const float a = k1.m_Value, b = k0.m_Value, c = (a - b) / 3;
        const float d = c != 0 ? (k0.m_Control1Value - b) / c : 0;
        const float e = c != 0 ? (a - k0.m_Control2Value) / c : 0;
        const float f = (a - x) / 3;
        k0.m_Control1Value = x + d * f;
        k0.m_Control2Value = a - e * f;
    }
    k0.m_Value = x;
}

bool CAnimationManager::FindTrackIndex(uint32_t& index, const SElement* element) const {
    for (uint32_t i = 0; i < m_TrackCount; ++i)
        if (m_Tracks[i].m_Element == element) {
            index = i;
            return true;
        }
    return false;
}

bool CAnimationBuilder::Reserve(uint32_t trackLimit, uint32_t keyLimit) {
    if (!AK_CHECK(!m_Tracks, "!m_Tracks")) return false;
    const uint64_t size = uint64_t(trackLimit) * sizeof(STrack) + uint64_t(keyLimit) * sizeof(SKey);
    if (size == 0) return true;
    if (size > SIZE_MAX) return false;
    auto* block = static_cast<uint8_t*>(AK_ALLOC(size_t(size), "Mgr:Animations"));
    if (!block) return false;
    std::memset(block, 0, size_t(size));
    m_Tracks = reinterpret_cast<STrack*>(block);
    m_Keys = reinterpret_cast<SKey*>(block + uint64_t(trackLimit) * sizeof(STrack));
    m_BlockSize = size;
    m_TrackLimit = trackLimit;
    m_KeyLimit = keyLimit;
    return true;
}

uint32_t CAnimationBuilder::AddTrack(SElement* element, uint32_t attributeKey, bool active, bool dynamic) {
    if (!AK_CHECK(m_TrackCount < m_TrackLimit, "m_TrackCount < m_TrackLimit")) return INVALID_TRACK;
    if (!AK_CHECK(m_KeyCount < ak_maxbits(AK_KEYBITS, false), "m_KeyCount < ak_maxbits( AK_KEYBITS, false )"))
        return INVALID_TRACK;
    if (!AK_CHECK(element, "a track needs its element")) return INVALID_TRACK;
    m_Tracks[m_TrackCount] = STrack{element, attributeKey & ak_maxbits(AK_ATTRIBUTEKEYBITS, true), m_KeyCount,
                                    (active ? STrack::STATE_ACTIVE : 0u) | (dynamic ? STrack::STATE_DYNAMIC : 0u)};
    return m_TrackCount++;
}

bool CAnimationBuilder::AddKey(float time, float value, float control1Time, float control1Value, float control2Time,
                               float control2Value) {
    if (!AK_CHECK(m_KeyCount < m_KeyLimit, "m_KeyCount < m_KeyLimit")) return false;
    if (!AK_CHECK(m_TrackCount > 0, "m_TrackCount > 0")) return false;
    for (float f : {time, value, control1Time, control1Value, control2Time, control2Value})
        if (!AK_CHECK(std::isfinite(f), "animation keys must be finite")) return false;
    STrack& track = m_Tracks[m_TrackCount - 1];
    if (!AK_CHECK(track.GetKeyCount() < (1u << (32 - STrack::KEYCOUNT_SHIFT)) - 1, "track key count full")) return false;
    m_Keys[m_KeyCount++] = SKey{time, value, control1Time, control1Value, control2Time, control2Value};
    track.m_State += 1u << STrack::KEYCOUNT_SHIFT;
    return true;
}

}  // namespace Praxa
