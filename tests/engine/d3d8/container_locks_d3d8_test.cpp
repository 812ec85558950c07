// The Direct3D 8 containers' buffer calls on the facade: a 16-bit index
// buffer without usage flags, vertex locks of exactly the mesh's bytes with
// no flag and no copy-in, index locks of exactly its indices.
#include "engine/container.h"
#include <cstring>
#include "tests/engine/containers/container_fixture.h"
#include "tests/engine/d3d8/d3d8_trace_count.h"

#include <string>

namespace {

using ContainerLocksD3D8 = ContainerFixture;

TEST_F(ContainerLocksD3D8, BuffersAreCreatedAndLockedOverTheirExactSize)
{
    for (int hardware : {0, 1}) {
        g_hardware_vertex_processing = hardware;
        VertexBufferContainer c;
        c.flags = CONTAINER_POSITION;
        d3d8_trace_clear();
        d3d8_trace_enable(true);
        c.create(5, 9);
        c.lock_vertices();
        c.set_position(4, 1.0f, 2.0f, 3.0f);
        c.unlock_vertices();
        c.lock_indices();
        c.set_triangle(2, 4, 3, 2);
        c.unlock_indices();
        d3d8_trace_enable(false);
        const std::string label = "hardware " + std::to_string(hardware);
        const std::string pool = hardware ? "0)" : "1)";
        EXPECT_EQ(d3d8_trace_count(("CreateIndexBuffer(18, 0, 101, " + pool).c_str()), 1) << label;
        EXPECT_EQ(d3d8_trace_count(("Lock(0, " + std::to_string(5 * c.stride) + ", 0)").c_str()), 1) << label;
        EXPECT_EQ(d3d8_trace_count("Lock(0, 18, 2048)"), 1) << label;

        // Locked again, the buffer holds what was written: nothing is copied in.
        c.lock_vertices();
        ASSERT_NE(c.locked_vertices, nullptr);
        float position[3] = {};
        std::memcpy(position, c.locked_vertices + 4 * c.stride, sizeof position);
        c.unlock_vertices();
        EXPECT_EQ(position[2], 3.0f) << label;

        if (hardware) {
            // A reset restores both buffers with the same calls.
            g_container_list.release_buffers(r->device);
            d3d8_trace_clear();
            d3d8_trace_enable(true);
            g_container_list.restore_buffers(r->device);
            d3d8_trace_enable(false);
            EXPECT_EQ(d3d8_trace_count("CreateIndexBuffer(18, 0, 101, 0)"), 1);
            EXPECT_EQ(d3d8_trace_count(("Lock(0, " + std::to_string(5 * c.stride) + ", 0)").c_str()), 1);
            EXPECT_EQ(d3d8_trace_count("Lock(0, 18, 2048)"), 1);
        }
        c.release();
    }
}

} // namespace
