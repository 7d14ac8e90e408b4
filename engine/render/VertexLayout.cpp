/*
 * Describes an interleaved float vertex format to OpenGL from a list of component counts.
 */
#include "engine/render/VertexLayout.h"

#include "engine/render/Gl.h"

namespace engine {

void MakeInterleavedArray(unsigned& vao, unsigned& vbo, std::initializer_list<int> sizes) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    GLsizei stride = 0;
    // The stride must be complete before the first attribute is set. Sizes {2, 2, 4} give 32
    // bytes, with offsets 0, 8 and 16.
    for (int s : sizes) stride += static_cast<GLsizei>(s * sizeof(float));
    std::size_t offset = 0;
    GLuint index = 0;
    for (int s : sizes) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index++, s, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
        offset += static_cast<std::size_t>(s) * sizeof(float);
    }
}

}  // namespace engine
