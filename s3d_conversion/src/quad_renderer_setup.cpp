// The renderer's life and memory. Its draws are in quad_renderer.cpp.

#include <algorithm>
#include <bit>
#include <cstring>

#include "qev/gpu/driver.h"
#include "qev/gpu/fetch_shader.h"
#include "src/quad_renderer.h"

namespace qev::s3d {
namespace {

// Of the headers and the programs, and of everything else.
constexpr uint32_t kShaderAlignment = gpu::kShaderProgramAlignment;
constexpr uint32_t kDataAlignment = 4;

// What the driver is told. The names only serve its tools, so a refusal is no reason to fail.
constexpr uint32_t kOwnerKind = 1;
enum class ResourceKind : uint32_t { kProgram = 1, kFetchShader = 2 };

void registerResource(uint32_t owner, const void* address, uint32_t size, const char* name,
                      ResourceKind kind) {
  // No resource handle is kept: the destructor drops everything that belongs to the owner at once.
  gpu::driverRegisterResource(/*resourceOut=*/nullptr, owner, address, size, name,
                              static_cast<uint32_t>(kind), /*userData=*/0);
}

// The next multiple of the alignment that is larger.
uint32_t roundRegionSize(uint32_t bytes) {
  // An exact multiple still gains a whole alignment: if that were 256, both 512 and 600 would
  // become 768.
  return bytes + kShaderAlignment - bytes % kShaderAlignment;
}

}  // namespace

std::byte* alignAddress(void* base, size_t offset, size_t alignment) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(base) + offset;
  // The mask works for powers of two only. With an alignment of 4, 0x1005 becomes 0x1008, while
  // 0x1008 stays.
  return reinterpret_cast<std::byte*>((address + alignment - 1) & ~(alignment - 1));
}

template <typename Header>
void QuadRenderer::Shader<Header>::init(const void* binary) {
  // Measures the shader without copying it, so that getMemorySize() can answer before there is any
  // memory. Only the pointer to the blob is kept, so the blob must stay valid until install().
  gpu::ShaderBinaryInfo info;
  gpu::parseShaderBinary(&info, binary);
  blob = binary;
  headerSize = static_cast<const Header*>(info.header)->computeSize();
  codeSize = info.codeSize;
}

template <typename Header>
void QuadRenderer::Shader<Header>::install(void* headerAddress, void* programAddress,
                                           uint32_t owner, const char* name) {
  gpu::ShaderBinaryInfo info;
  gpu::parseShaderBinary(&info, blob);
  std::memcpy(programAddress, info.code, codeSize);
  header = static_cast<Header*>(std::memcpy(headerAddress, info.header, headerSize));
  // The program's address is written to the copied header, as the blob is const. Draws use this
  // copy, so both regions must stay in place as long as the renderer draws.
  header->registers.program.setAddress(gpu::gpuAddress(programAddress));
  registerResource(owner, programAddress, codeSize, name, ResourceKind::kProgram);
}

QuadRenderer& QuadRenderer::getInstance() {
  static QuadRenderer renderer;
  return renderer;
}

QuadRenderer::~QuadRenderer() { gpu::driverUnregisterOwnerResources(owner_); }

void QuadRenderer::init(const Description& description) {
  initVertexShader(description.vertexBlob);
  initPixelShader(description.pixelBlob);
  indexBytes_ = getIndexBytes();
  // After a first init() with an external buffer, the size and the count stay 0, which is how
  // setQuadRect() and bindVertices() know that there are no vertices to keep.
  if (!description.externalVertexBuffer) {
    vertexBytes_ = getVertexBytes();
    vertexBufferCount_ = vertexBuffers_.size();
  }
  if (description.constantSize != 0) {
    constexpr std::array<uint32_t, 5> kKnownAlignments = {4, 8, 16, 64, 256};
    constantSize_ = description.constantSize;
    // An alignment that is not in the list, such as 32, leaves the exponent alone, which starts as
    // 2, or four bytes. A listed one is turned into its exponent: 256 gives 8.
    if (std::ranges::count(kKnownAlignments, description.constantAlignment) != 0) {
      log2ConstantAlignment_ = std::countr_zero(description.constantAlignment);
    }
  }
}

void QuadRenderer::initVertexShader(const void* blob) {
  vertexShader_.init(blob);
  gpu::ShaderBinaryInfo info;
  gpu::parseShaderBinary(&info, blob);
  // The fetch shader is generated later from the vertex shader's header, so its size is worked out
  // from that header too.
  fetchShaderSize_ =
      gpu::computeVsFetchShaderSize(static_cast<const gpu::VsStageHeader*>(info.header));
}

void QuadRenderer::initPixelShader(const void* blob) { pixelShader_.init(blob); }

uint32_t QuadRenderer::getIndexBytes() const { return sizeof(kIndices); }

// Room for a vertex for each index, though the quad has four.
uint32_t QuadRenderer::getVertexBytes() const { return kIndices.size() * sizeof(QuadVertex); }

// Each item is counted with the padding that it may need in front.
RegionSizes QuadRenderer::getMemorySize() const {
  const uint32_t headers = vertexShader_.headerSize + pixelShader_.headerSize;
  const uint32_t programs = vertexShader_.codeSize + pixelShader_.codeSize;
  const uint32_t data = fetchShaderSize_ + indexBytes_ + vertexBytes_;
  // The counts of alignments mirror setupMemory(): two headers in the CPU region; two programs,
  // then fetch shader, indices and vertices in the GPU region. An item added there needs its size
  // and its padding here, or the last item would run past the region.
  return {.cpu = roundRegionSize(2 * kShaderAlignment + headers),
          .gpu = roundRegionSize(2 * kShaderAlignment + programs + 3 * kDataAlignment + data)};
}

// Needs the sizes found by init(). Each item starts at the first aligned address behind the one
// before it, so regions of the sizes that getMemorySize() returns are large enough wherever they
// begin.
void QuadRenderer::setupMemory(const MemoryRegions& regions) {
  // Comes first, as the shaders are registered below under the owner that this fills in.
  gpu::driverRegisterOwner(&owner_, "QevS3dConversion", kOwnerKind);

  void* const vertexHeader = alignAddress(regions.cpuAddress, 0, kShaderAlignment);
  void* const pixelHeader = alignAddress(vertexHeader, vertexShader_.headerSize, kShaderAlignment);

  void* const vertexCode = alignAddress(regions.gpuAddress, 0, kShaderAlignment);
  void* const pixelCode = alignAddress(vertexCode, vertexShader_.codeSize, kShaderAlignment);
  void* const fetchShader = alignAddress(pixelCode, pixelShader_.codeSize, kDataAlignment);
  void* const indices = alignAddress(fetchShader, fetchShaderSize_, kDataAlignment);
  void* const vertices = alignAddress(indices, indexBytes_, kDataAlignment);

  installVertexShader(vertexHeader, vertexCode);
  installPixelShader(pixelHeader, pixelCode);
  // Must follow installVertexShader(): the fetch shader is generated from the installed header,
  // which is null until then.
  installFetchShader(fetchShader);
  installIndexList(indices);
  installVertexBuffers(vertices);
}

void QuadRenderer::installVertexShader(void* headerAddress, void* programAddress) {
  vertexShader_.install(headerAddress, programAddress, owner_, "QevS3dConversionVShader");
}

void QuadRenderer::installPixelShader(void* headerAddress, void* programAddress) {
  pixelShader_.install(headerAddress, programAddress, owner_, "QevS3dConversionFrShader");
}

void QuadRenderer::installFetchShader(void* address) {
  fetchShader_ = static_cast<uint32_t*>(address);
  uint32_t modifier = 0;
  gpu::generateVsFetchShader(fetchShader_, &modifier, vertexShader_.header, /*modes=*/nullptr,
                             /*modeCount=*/0);
  // Merging the modifier into the installed header is what lets bindShaders() pass 0 for it at
  // each draw.
  gpu::applyFetchShaderModifier(&vertexShader_.header->registers, modifier);
  registerResource(owner_, address, fetchShaderSize_, "QevS3dConversionFtShader",
                   ResourceKind::kFetchShader);
}

void QuadRenderer::installIndexList(void* address) {
  indexList_ = std::memcpy(address, kIndices.data(), indexBytes_);
}

// The quad stays unwritten until setQuadRect() is given a size.
void QuadRenderer::installVertexBuffers(void* address) {
  // With an external vertex buffer this address has no bytes reserved behind it. The buffers set
  // here are pointed at a fresh copy by each draw that binds vertices.
  vertexData_ = address;
  pointVertexBuffersAt(address);
}

}  // namespace qev::s3d
