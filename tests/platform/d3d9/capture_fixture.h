// A device whose programs can hand out their vertex outputs, so that its
// frames can be captured; a capture left running is ended with the test.
#pragma once

#include "platform/d3d9/d3d9_frame_capture.h"
#include "tests/platform/d3d9/d3d9_fixture.h"

class CaptureFixture : public DeviceFixture {
protected:
    void SetUp() override
    {
        d3d9_frame_capture_arm(true);
        DeviceFixture::SetUp();
    }
    void TearDown() override
    {
        d3d9_frame_capture_take();
        d3d9_frame_capture_arm(false);
        DeviceFixture::TearDown();
    }
};
