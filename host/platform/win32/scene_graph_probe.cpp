/*
 * Tests the Direct3D shader compiler at run time by loading d3dcompiler_47.dll and compiling one
 * vertex shader that uses packoffset constants against the vs_5_0 profile. Success of that single
 * compile is the answer. A missing library or entry point counts as failure.
 */
#include "platform/scene_graph_probe.hpp"

#include <windows.h>
#include <d3dcompiler.h>

#include <cstring>

namespace keln::host {
namespace {

// The shape of the scene graph's vertex shaders as its shader tools write
// them: a constant buffer with explicit offsets.
constexpr char probeShader[] = "cbuffer buf : register(b0)\n"
                               "{\n"
                               "    row_major float4x4 ubuf_matrix : packoffset(c0);\n"
                               "    float ubuf_opacity : packoffset(c4);\n"
                               "};\n"
                               "float4 main(float4 position : TEXCOORD0) : SV_Position\n"
                               "{\n"
                               "    return mul(position, ubuf_matrix) * ubuf_opacity;\n"
                               "}\n";

} // namespace

bool direct3dShadersCompile()
{
    HMODULE compiler = ::LoadLibraryW(L"d3dcompiler_47.dll");
    if (!compiler)
        return false;
    // The cast through void* turns the FARPROC into the compiler's function-pointer type.
    const auto compile = reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(::GetProcAddress(compiler, "D3DCompile")));
    bool compiled = false;
    if (compile) {
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        // No defines, includes or flags are given; the compiled code and any error text are only
        // released, never read.
        compiled = SUCCEEDED(compile(probeShader, std::strlen(probeShader), nullptr, nullptr, nullptr, "main",
                                     "vs_5_0", 0, 0, &code, &errors));
        if (code)
            code->Release();
        if (errors)
            errors->Release();
    }
    ::FreeLibrary(compiler);
    // The library has been freed by now, so nothing from it may be used after this point.
    return compiled;
}

} // namespace keln::host
