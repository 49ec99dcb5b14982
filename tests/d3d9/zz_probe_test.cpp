/*
 * Compiles a vertex shader file directly through D3DX and prints the result with any compiler
 * messages, then loads the same shader as a program through the engine. A quad whose normals point
 * along +x is drawn with the light direction at -x and then +x. The pixel at (50, 50), inside the
 * quad, is printed for each; its colour is not checked.
 */
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <cstdio>
#include <cstring>
#include "d3d9/d3d9_fixture.h"
using Probe = D3d9Test;
TEST_F(Probe, Lit2) {
    ID3DXBuffer *code = 0, *err = 0; ID3DXConstantTable* ct = 0;
    HRESULT hr = D3DXCompileShaderFromFileA("Z:\\tmp\\litprobe\\lit2.hlsl_v", 0, 0, "main", "vs_2_0", 0, &code, &err, &ct);
    printf("hr %lx msgs %s\n", hr, err ? (char*)err->GetBufferPointer() : "(none)");
    ShaderProgram p;
    ASSERT_TRUE(p.Load("Z:\\tmp\\litprobe\\lit2", ""));
    const VertexFormat f = {{kElementFloat3, kUsagePosition}, {kElementFloat3, kUsageNormal}, {kElementFloat2, kUsageTexCoord}};
    VertexBuffer vb; ASSERT_TRUE(vb.Create(4, f, 32, false, true));
    { VertexBufferLock l(&vb, false); float* v = nullptr; ASSERT_TRUE(l.GetPointer(&v));
      // Each vertex is 3 + 3 + 2 floats, 32 bytes, which matches the stride given to Create.
      const float q[32] = {10,10,0, 1,0,0, 0,0,  100,10,0, 1,0,0, 1,0,  100,100,0, 1,0,0, 1,1,  10,100,0, 1,0,0, 0,1};
      memcpy(v, q, sizeof(q)); }
    // Six 16-bit indices take the 12 bytes copied.
    IndexBuffer ib; ib.Create(6, false, true); { IndexBufferLock l(&ib, false); uint16_t* i; l.GetPointer(&i); uint16_t q[6] = {0,1,2,0,2,3}; memcpy(i, q, 12); }
    for (float sign : {-1.0f, 1.0f}) {
        GfxClear(0xFF000000u, true, true, false, 0);
        p.Use();
        const float dir[3] = {sign, 0, 0}, col[3] = {0.9f, 0.9f, 0.9f}, amb[3] = {0.1f, 0.1f, 0.1f};
        p.SetUniform3fv("lightDir", dir); p.SetUniform3fv("lightColour", col); p.SetUniform3fv("ambient", amb);
        vb.Bind(); ib.Bind();
        GfxDrawIndexedTriangles(2);
        GfxUnbindShaderProgram();
        printf("sign %g pixel %s\n", sign, Hex(ReadPixel(50, 50)).c_str());
    }
}
