#pragma once

#include <QByteArray>

// Three doubles with the small set of vector operations the view needs.
// A plain value type: nothing is normalised behind the caller's back.
class SpaceVector
{
public:
    SpaceVector() = default;
    SpaceVector(const double &_dX, const double &_dY, const double &_dZ);

    void assign(const SpaceVector &_v);
    void set(const double &_dX, const double &_dY, const double &_dZ);

    double x() const { return dX; }
    double y() const { return dY; }
    double z() const { return dZ; }

    bool isEqual(const SpaceVector &_v) const;

    void add(const SpaceVector &_v);
    void setSum(const SpaceVector &_a, const SpaceVector &_b);
    void setDifference(const SpaceVector &_a, const SpaceVector &_b);
    void setCross(const SpaceVector &_a, const SpaceVector &_b);
    void scale(const double &_dFactor);

    double dot(const SpaceVector &_v) const;
    double lengthSquared() const;
    double length() const;
    double distanceTo(const SpaceVector &_v) const;

    // Leaves a zero vector unchanged instead of filling it with NaNs.
    void normalize();
    // Turns clockwise seen from the tip of the axis (right-hand rotation by -angle).
    // The axis is used as given and should be a unit vector.
    void rotate(const SpaceVector &_vAxis, const double &_dAngle);

    // "%f" components with points as decimal separators under any locale.
    QByteArray toString() const;
    QByteArray toTupleString() const;

private:
    double dX = 0.0;
    double dY = 0.0;
    double dZ = 0.0;
};
