// The vehicle's debug dump for the level editor.
#include <cstdio>
#include <string>

#include "core/math/color.h"
#include "platform/renderer.h"
#include "gfx/text_label.h"
#include "world/vehicle.h"

namespace {

// Fixed formats only: each value goes through a bounded snprintf of its own.
void Line(std::string& out, const char* label, float value) {
    // Large enough for any float: the longest has a sign, 39 digits, the point and six decimals,
    // 47 characters before the newline.
    char text[64];
    std::snprintf(text, sizeof text, "%f\n", static_cast<double>(value));
    out += label;
    out += text;
}

// The overload follows the field's type: an int 3 prints as "3", a float 3 as "3.000000".
void Line(std::string& out, const char* label, int value) {
    out += label;
    out += std::to_string(value);
    out += '\n';
}

void Line(std::string& out, const char* label, const Vector3& v) {
    // Three numbers of up to 39 characters each fit with their labels; snprintf never writes past
    // the buffer.
    char text[128];
    std::snprintf(text, sizeof text, "x=%f y=%f z=%f\n", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    out += label;
    out += text;
}

}  // namespace

// Builds one string with a line per value, read from the body that Update shows and not from
// secondBody. "Accel" is the throttle input in the range -1 to 1, not a measured acceleration.
std::string Vehicle::DebugInfoText() const {
    const VehicleBody& b = body;
    std::string out;
    Line(out, "Accel: ", b.throttleInput);
    Line(out, "Vel: ", b.velocity);
    Line(out, "Pos: ", b.position);
    Line(out, "Wheel Radius: ", b.wheelRadius);
    Line(out, "Angle: ", b.headingAngle);
    Line(out, "FWheel Angle: ", b.frontWheelAngle);
    Line(out, "RWheel Angle: ", b.rearWheelAngle);
    Line(out, "Steer Angle: ", b.steeringAngle);
    Line(out, "RWheel AV: ", b.rearWheelAngularVelocity);
    Line(out, "FWheel AV: ", b.frontWheelAngularVelocity);
    Line(out, "Mass: ", b.mass);
    Line(out, "RPM: ", b.engineSpeed);
    Line(out, "Num Gears: ", b.gearCount);
    // All six ratios share one line, so gearRatios must have at least six entries. Six values such
    // as 3.0 take 54 characters with spaces and newline.
    char ratios[256];
    std::snprintf(ratios, sizeof ratios, "%f %f %f %f %f %f\n", static_cast<double>(b.gearRatios[0]),
                  static_cast<double>(b.gearRatios[1]), static_cast<double>(b.gearRatios[2]),
                  static_cast<double>(b.gearRatios[3]), static_cast<double>(b.gearRatios[4]),
                  static_cast<double>(b.gearRatios[5]));
    out += "GearRatio: ";
    out += ratios;
    Line(out, "DifferentialRatio: ", b.differentialRatio);
    Line(out, "GearEfficiency: ", b.gearEfficiency);
    Line(out, "Gear: ", b.gear);
    Line(out, "TractionForce: ", b.tractionForce);
    Line(out, "WRear: ", b.rearAxleLoad);
    Line(out, "WFront: ", b.frontAxleLoad);
    Line(out, "L: ", b.wheelbase);
    Line(out, "B: ", b.frontAxleDistance);
    Line(out, "C: ", b.rearAxleDistance);
    Line(out, "H: ", b.centreHeight);
    // Only the z component is shown, the axis SetYaw turns about; the inertia entry below is the
    // matching zz element of the 3 x 3 tensor.
    Line(out, "Angular Velocity: ", b.angularVelocity.z);
    Line(out, "Intertia: ", b.inertia.m[8]);
    return out;
}

void Vehicle::DrawDebugInfo() const {
    Viewport view;
    // Read on each call so that the text follows a resized window: a width of 1280 puts it at x =
    // 1030.
    GfxGetViewport(&view);
    DrawText(DebugInfoText(), static_cast<float>(view.width) - 250.0f, 150.0f, ColorBytesToPacked(255, 255, 255, 255),
             16.0f, g_UiFontFace);
}
