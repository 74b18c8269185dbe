// uiruntime/Framework/box3.h
#pragma once
#include "uiruntime/Framework/vector3.h"

namespace Praxa {

// An axis-aligned box; empty while its minimum x lies above its maximum x.
class CBox3 {
public:
    CBox3() { Reset(); }
    CBox3(const CVector3& minimum, const CVector3& maximum) : m_Min(minimum), m_Max(maximum) {}

    void Reset();
    bool IsEmpty() const { return m_Min.x > m_Max.x; }
    void Add(const CVector3& point);
    void Add(const CBox3& box);
    // Becomes the smallest box holding the eight transformed corners.
    void Transform(const CMatrix& m);

    const CVector3& GetMin() const { return m_Min; }
    const CVector3& GetMax() const { return m_Max; }

private:
    CVector3 m_Min;
    CVector3 m_Max;
};

}  // namespace Praxa
