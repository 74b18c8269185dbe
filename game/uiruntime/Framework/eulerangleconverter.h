// uiruntime/Framework/eulerangleconverter.h
#pragma once

namespace Praxa {

class CMatrix;

// Three Euler angles and an order code, in the classic encoding: ((inner axis * 2 + parity) * 2
// + repetition) * 2 + frame.
struct SEulerAngles {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float order = 0.0f;
};

// Turns Euler angles into a rotation matrix; made on the stack for one conversion.
class CEulerAngleConverter {
public:
    enum EOrder {
        EulOrdXYZs = 0, EulOrdXYXs = 2, EulOrdXZYs = 4, EulOrdXZXs = 6,
        EulOrdYZXs = 8, EulOrdYZYs = 10, EulOrdYXZs = 12, EulOrdYXYs = 14,
        EulOrdZXYs = 16, EulOrdZXZs = 18, EulOrdZYXs = 20, EulOrdZYZs = 22,
        EulOrdZYXr = 1, EulOrdXYXr = 3, EulOrdYZXr = 5, EulOrdXZXr = 7,
        EulOrdXZYr = 9, EulOrdYZYr = 11, EulOrdZXYr = 13, EulOrdYXYr = 15,
        EulOrdYXZr = 17, EulOrdZXZr = 19, EulOrdXYZr = 21, EulOrdZYZr = 23,
    };

    virtual ~CEulerAngleConverter() = default;

    // Replaces the whole matrix with the rotation; translation becomes 0.
    void EulerToMatrix(SEulerAngles angles, CMatrix& matrix) const;
};

}  // namespace Praxa
