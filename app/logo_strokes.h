// The studio emblem as strokes: a built-in table of 3D polylines read into a
// list of point lists, which the tube mesh builder sweeps.
#pragma once

#include "engine/core/math3d.h"

struct PointNode {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    PointNode* next = nullptr;
    PointNode* prev = nullptr;

    Vec3 position() const { return {x, y, z}; }
};

// A doubly linked list of points; indexed access walks from a cached cursor.
class PointList {
public:
    PointList() = default;
    ~PointList() { clear(); }
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;

    PointNode* push_back(float x, float y, float z);
    // The node at `index`, walked from the cursor; past the end the last
    // node; none in an empty list. The result becomes the cursor.
    PointNode* at(int index);
    void pop_back();
    // Unlinks and deletes one node of this list.
    void remove(PointNode* node);
    void clear();

    PointNode* first() const { return first_; }
    PointNode* last() const { return last_; }
    int count() const { return count_; }

private:
    PointNode* first_ = nullptr;
    PointNode* last_ = nullptr;
    int count_ = 0;
    PointNode* cursor_ = nullptr;
    int cursor_index_ = -1;
};

struct StrokeNode {
    PointList points;
    bool closed = false;
    StrokeNode* next = nullptr;
    StrokeNode* prev = nullptr;
};

class StrokeList {
public:
    StrokeList() = default;
    ~StrokeList() { clear(); }
    StrokeList(const StrokeList&) = delete;
    StrokeList& operator=(const StrokeList&) = delete;

    // Appends a stroke with no points.
    StrokeNode* push_back();
    // Iteration: the first call after rewind() gives the first stroke; none at the end.
    StrokeNode* next();
    void rewind() { cursor_ = nullptr; started_ = false; }
    void clear();

    StrokeNode* first() const { return first_; }
    int count() const { return count_; }

private:
    StrokeNode* first_ = nullptr;
    StrokeNode* last_ = nullptr;
    int count_ = 0;
    StrokeNode* cursor_ = nullptr;
    bool started_ = false;
};

extern StrokeList g_logo_strokes;

// The emblem: a closed pentagon and seven open strokes, 188 triples in all.
constexpr int LOGO_STROKE_TABLE_SIZE = 188;
extern const float LOGO_STROKE_TABLE[LOGO_STROKE_TABLE_SIZE][3];

// True when a stroke's first and last points coincide (within 1e-5).
bool logo_stroke_is_closed(const PointList& points);

// Appends every stroke of the built-in table to g_logo_strokes.
void logo_strokes_read();
