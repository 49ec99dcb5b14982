#pragma once
// OpenGL and worker threads.
//
// The rendering context is current on one thread only: the one that called
// GfxInit (the main thread). Worker threads (the pool rebuild, anything that
// loads) create, fill and release vertex buffers, index buffers and textures
// under the render lock, as the Direct3D build allows. Here such work never
// calls OpenGL off the context thread. Every buffer and texture keeps a copy
// of its contents in memory, and locks (on any thread) hand out that copy:
//   - creation off the context thread makes the record with its copy and no
//     OpenGL object yet ("pending");
//   - an unlock off the context thread marks the record pending (on the
//     context thread it uploads at once);
//   - a release off the context thread frees the CPU side at once and queues
//     the OpenGL object names for deletion;
//   - the context thread realises pending buffers (creates the objects,
//     uploads the copies) and deletes the queued names at the start of every
//     frame (GfxBeginFrame), and realises a single pending record at once
//     when it binds it first. Textures are realised only there, at their
//     first bind: a texture nothing draws yet (the title's, behind the
//     intro) costs no upload at the start.
// The same path serves resources made before GfxInit or released after
// GfxShutdown (no context at all): nothing calls OpenGL without a context.
// Render textures and shader programs are main-thread objects (created and
// used inside frames) and are not deferred.
#include <atomic>

#include "gfx_gl/gl_api.h"

// True on the thread whose context is current and alive.
bool GlOnContextThread();
// Called by GfxInit (the calling thread owns the context) and GfxShutdown.
void GlSetContextThread(bool owned);

// Object names whose deletion waits for the context thread.
void GlQueueBufferDelete(GLuint name);
void GlQueueTextureDelete(GLuint name);

// Buffers waiting to be realised; the frame start skips the walk when 0.
extern std::atomic<int> g_GlPendingBuffers;

// Runs on the context thread under the render lock: deletes the queued
// names and realises every pending buffer.
void GlRunDeferredWork();

// The realisation of every pending buffer (context thread, render lock held).
void GlRealizePendingBuffers();
