/*
 * Implements in-place arithmetic on three doubles and their conversion to text. Operations
 * overwrite the object they are called on, while dot, the length functions and the text functions
 * only read it. Lengths all derive from dot, so normalize and distanceTo share its rounding and
 * overflow limits.
 */
#include "SpaceVector.h"

#include <cmath>
#include <cstdio>

namespace
{

// printf's "%f" follows the C locale of the process, which may use a decimal comma.
QByteArray formatComponent(const double &_dValue)
{
    // The largest double prints as 309 digits before the point, so with sign, point, six decimals
    // and terminator it still fits.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", _dValue);
    return QByteArray(buffer);
}

} // namespace

SpaceVector::SpaceVector(const double &_dX, const double &_dY, const double &_dZ)
    : dX(_dX), dY(_dY), dZ(_dZ)
{
}

void SpaceVector::assign(const SpaceVector &_v)
{
    *this = _v;
}

void SpaceVector::set(const double &_dX, const double &_dY, const double &_dZ)
{
    dX = _dX;
    dY = _dY;
    dZ = _dZ;
}

bool SpaceVector::isEqual(const SpaceVector &_v) const
{
    // Exact comparison without tolerance: 0.0 equals -0.0, and a NaN component makes a vector
    // unequal even to itself.
    return dX == _v.dX && dY == _v.dY && dZ == _v.dZ;
}

void SpaceVector::add(const SpaceVector &_v)
{
    dX += _v.dX;
    dY += _v.dY;
    dZ += _v.dZ;
}

void SpaceVector::setSum(const SpaceVector &_a, const SpaceVector &_b)
{
    set(_a.dX + _b.dX, _a.dY + _b.dY, _a.dZ + _b.dZ);
}

void SpaceVector::setDifference(const SpaceVector &_a, const SpaceVector &_b)
{
    set(_a.dX - _b.dX, _a.dY - _b.dY, _a.dZ - _b.dZ);
}

// All three results are computed before set() stores them, so either operand may be this object.
void SpaceVector::setCross(const SpaceVector &_a, const SpaceVector &_b)
{
    set(_a.dY * _b.dZ - _a.dZ * _b.dY, _a.dZ * _b.dX - _a.dX * _b.dZ,
        _a.dX * _b.dY - _a.dY * _b.dX);
}

void SpaceVector::scale(const double &_dFactor)
{
    dX *= _dFactor;
    dY *= _dFactor;
    dZ *= _dFactor;
}

double SpaceVector::dot(const SpaceVector &_v) const
{
    return dX * _v.dX + dY * _v.dY + dZ * _v.dZ;
}

double SpaceVector::lengthSquared() const
{
    return dot(*this);
}

double SpaceVector::length() const
{
    return std::sqrt(lengthSquared());
}

double SpaceVector::distanceTo(const SpaceVector &_v) const
{
    SpaceVector vDifference;
    vDifference.setDifference(_v, *this);
    return vDifference.length();
}

void SpaceVector::normalize()
{
    const double dLength = length();
    if (dLength == 0.0)
        return;
    scale(1.0 / dLength);
}

void SpaceVector::rotate(const SpaceVector &_vAxis, const double &_dAngle)
{
    const double c = std::cos(_dAngle);
    const double s = std::sin(_dAngle);
    const double t = 1.0 - c;
    const double kx = _vAxis.dX;
    const double ky = _vAxis.dY;
    const double kz = _vAxis.dZ;
    // Each row needs the old components, so they are copied before dX is overwritten. With axis
    // (0, 0, 1) and angle pi/2 (radians), (1, 0, 0) becomes about (0, -1, 0).
    const SpaceVector v = *this;
    dX = (c + t * kx * kx) * v.dX + (t * kx * ky + s * kz) * v.dY + (t * kx * kz - s * ky) * v.dZ;
    dY = (t * kx * ky - s * kz) * v.dX + (c + t * ky * ky) * v.dY + (t * ky * kz + s * kx) * v.dZ;
    dZ = (t * kx * kz + s * ky) * v.dX + (t * ky * kz - s * kx) * v.dY + (c + t * kz * kz) * v.dZ;
}

QByteArray SpaceVector::toString() const
{
    QByteArray sText = formatComponent(dX) + ' ' + formatComponent(dY) + ' ' + formatComponent(dZ);
    return sText.replace(',', '.');
}

QByteArray SpaceVector::toTupleString() const
{
    QByteArray sText =
        "(" + formatComponent(dX) + "; " + formatComponent(dY) + "; " + formatComponent(dZ) + ")";
    // Order matters: decimal commas become points first, then the semicolons become the separating
    // commas. "(1,500000; ..." turns into "(1.500000, ...".
    return sText.replace(',', '.').replace(';', ',');
}
