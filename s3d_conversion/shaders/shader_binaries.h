// The library's two GPU programs, in the layout of "qev/gpu/shader_binary.h".

#pragma once

namespace qev::s3d {

const void* vertexShaderBinary();
const void* pixelShaderBinary();

}  // namespace qev::s3d
