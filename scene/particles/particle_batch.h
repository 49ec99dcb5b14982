#pragma once
// Drawing quads through the shared buffers in batches of at most 200, each
// locked with discard, filled, bound and drawn with one texture on stage 0.
#include "scene/particles/particle_quads.h"

class ParticleEmitter;

// next(const QuadSlot&) writes one quad and returns true, or returns false
// when nothing is left (it skips whatever it culls itself). False when a
// lock failed: drawing stops there for the frame.
template <class Next>
bool DrawQuadBatches(Texture* texture, Next&& next) {
    for (;;) {
        IndexBufferLock indexLock(&g_ParticleQuadIndices, true);
        VertexBufferLock vertexLock(&g_ParticleQuadVertices, true);
        ParticleVertex* vertices = nullptr;
        uint16_t* indices = nullptr;
        if (!vertexLock.GetPointer(&vertices) || !indexLock.GetPointer(&indices)) {
            vertexLock.Unlock();
            indexLock.Unlock();
            return false;
        }
        int quads = 0;
        bool more = true;
        while (quads < kQuadsPerBatch) {
            if (!next(QuadSlot{vertices + 4 * quads, indices + 6 * quads, 4 * quads})) {
                more = false;
                break;
            }
            ++quads;
        }
        vertexLock.Unlock();
        indexLock.Unlock();
        if (quads == 0) return true;
        if (texture) texture->Bind(0);
        g_ParticleQuadVertices.Bind();
        g_ParticleQuadIndices.Bind();
        GfxDrawIndexedTriangles(2 * quads);
        if (!more) return true;
    }
}

// The emitter's live list as billboards faded from birth to death colour by
// life / particleLife (never below 0), at each record's size and rotation;
// records outside the camera frustum are skipped. Shader off, culling off.
void RenderParticleBatch(ParticleEmitter* emitter, Texture* texture, const Vector4& birthColour,
                         const Vector4& deathColour);
// The live list as tracers along each record's velocity, leaving out those
// still within 10 units of the emitter.
void RenderStreakBatch(ParticleEmitter* emitter, Texture* texture, const Vector4& colour);
