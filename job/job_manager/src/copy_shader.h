// The compute program that copies the dimensions of an indirect dispatch into its node.

#pragma once

#include <cstddef>
#include <span>

#include "qev/gpu/shader_binary.h"

namespace qev::jobs {

const void* copyShaderBinary();

// Copies the binary's program and stage header to the front of `*placement`, which is left with
// what remains. Returns the loaded header, or null if they do not fit.
const gpu::CsStageHeader* loadCopyShader(const void* blob, std::span<std::byte>* placement);

}  // namespace qev::jobs
