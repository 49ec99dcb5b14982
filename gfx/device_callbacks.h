#pragma once
// Device-lost, device-restored and shutdown notifications for resource code,
// the device-lost flag, and the default render state the back ends apply
// after creating or resetting their device.

using DeviceCallback = void (*)();

// A new entry goes to the front, so each list runs newest first. Duplicates
// are allowed.
void AddDeviceLostCallback(DeviceCallback fn);
void AddDeviceRestoredCallback(DeviceCallback fn);
void AddShutdownCallback(DeviceCallback fn);
// Remove the first entry equal to fn; nothing when absent.
void RemoveDeviceLostCallback(DeviceCallback fn);
void RemoveDeviceRestoredCallback(DeviceCallback fn);

void FireDeviceLostCallbacks();
void FireDeviceRestoredCallbacks();
// Called by GfxShutdown before the device is released.
void FireShutdownCallbacks();

// Called by every back end's GfxInit before it makes the device: from then
// on, leaving the process with the device still ready shuts it down
// (GfxShutdown) before the statics it uses are destroyed.
void ArmExitShutdown();

// Called by GfxBeginFrame: a change from not lost to lost fires the
// device-lost callbacks, the reverse change the device-restored ones; a
// repeated value fires nothing.
void SetDeviceLost(bool lost);
bool IsDeviceLost();

// Depth test and write, blending, alpha test (not-equal 0) and colour write
// on; stencil, lighting and wireframe off; back faces culled; depth
// less-or-equal; source-alpha blending; identity transforms; full-screen
// viewport.
void SetDefaultRenderState();
