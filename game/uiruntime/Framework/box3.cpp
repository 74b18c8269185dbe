// uiruntime/Framework/box3.cpp
#include "uiruntime/Framework/box3.h"

namespace Praxa {

void CBox3::Reset() {
    m_Min.Set(1.0f, 1.0f, 1.0f);
    m_Max.Set(-1.0f, -1.0f, -1.0f);
}

void CBox3::Add(const CVector3& point) {
    if (IsEmpty()) {
        m_Min = point;
        m_Max = point;
        return;
    }
    m_Min.Minimize(point);
    m_Max.Maximize(point);
}

void CBox3::Add(const CBox3& box) {
    if (box.IsEmpty()) return;
    if (IsEmpty()) {
        *this = box;
        return;
    }
    m_Min.Minimize(box.m_Min);
    m_Max.Maximize(box.m_Max);
}

void CBox3::Transform(const CMatrix& m) {
    const CVector3 corners[2] = {m_Min, m_Max};
    CBox3 result;
    for (int i = 0; i < 8; ++i) {
        CVector3 corner(corners[i & 1].x, corners[(i >> 1) & 1].y, corners[(i >> 2) & 1].z);
        corner.Transform(m);
        result.Add(corner);
    }
    *this = result;
}

}  // namespace Praxa
