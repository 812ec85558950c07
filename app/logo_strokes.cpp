/*
 * Turns a flat table of coordinate triples into a global list of strokes, each owning a linked
 * list of points. logo_strokes_read walks the table once, opens a stroke for each run of points
 * and marks it closed when its ends meet. The point list keeps a cursor so that neighbouring
 * indices cost a step or two instead of a walk from the front, and a change to the list drops that
 * cursor. Both lists own their nodes through plain new and delete, so a node pointer held
 * elsewhere dies with remove or clear.
 */
#include "app/logo_strokes.h"

// Filled by logo_strokes_read. logo_tube_mesh_build later empties the strokes of their points but
// leaves the stroke nodes in the list.
StrokeList g_logo_strokes;

// x, y, z triples; z below -0.5 ends a stroke, and a second such triple in a
// row ends the table.
const float LOGO_STROKE_TABLE[LOGO_STROKE_TABLE_SIZE][3] = {
    // the pentagon, from its lowest corner counter-clockwise, closed
    {-0.000017f, -0.645258f, 0.0f},
    {0.610487f, -0.199380f, 0.0f},
    {0.377310f, 0.522017f, 0.0f},
    {-0.377285f, 0.522017f, 0.0f},
    {-0.610497f, -0.199396f, 0.0f},
    {-0.000017f, -0.645258f, 0.0f},
    {0.0f, 0.0f, -1.0f},
    // left arc
    {-0.072932f, 0.413619f, 0.0f},
    {-0.135968f, 0.397382f, 0.0f},
    {-0.195738f, 0.371600f, 0.0f},
    {-0.250807f, 0.336892f, 0.0f},
    {-0.299850f, 0.294091f, 0.0f},
    {-0.341692f, 0.244227f, 0.0f},
    {-0.375326f, 0.188496f, 0.0f},
    {-0.399944f, 0.128237f, 0.0f},
    {-0.414956f, 0.064898f, 0.0f},
    {-0.420000f, 0.000000f, 0.0f},
    {-0.414956f, -0.064898f, 0.0f},
    {-0.399944f, -0.128237f, 0.0f},
    {-0.375326f, -0.188496f, 0.0f},
    {-0.341692f, -0.244227f, 0.0f},
    {-0.299850f, -0.294091f, 0.0f},
    {-0.250807f, -0.336892f, 0.0f},
    {-0.195738f, -0.371600f, 0.0f},
    {-0.135968f, -0.397382f, 0.0f},
    {-0.072932f, -0.413619f, 0.0f},
    {0.0f, 0.0f, -1.0f},
    // right arc
    {0.072932f, -0.413619f, 0.0f},
    {0.135968f, -0.397382f, 0.0f},
    {0.195738f, -0.371600f, 0.0f},
    {0.250807f, -0.336892f, 0.0f},
    {0.299850f, -0.294091f, 0.0f},
    {0.341692f, -0.244227f, 0.0f},
    {0.375326f, -0.188496f, 0.0f},
    {0.399944f, -0.128237f, 0.0f},
    {0.414956f, -0.064898f, 0.0f},
    {0.420000f, 0.000000f, 0.0f},
    {0.414956f, 0.064898f, 0.0f},
    {0.399944f, 0.128237f, 0.0f},
    {0.375326f, 0.188496f, 0.0f},
    {0.341692f, 0.244227f, 0.0f},
    {0.299850f, 0.294091f, 0.0f},
    {0.250807f, 0.336892f, 0.0f},
    {0.195738f, 0.371600f, 0.0f},
    {0.135968f, 0.397382f, 0.0f},
    {0.072932f, 0.413619f, 0.0f},
    {0.0f, 0.0f, -1.0f},
    // wave across the middle
    {-0.500000f, 0.000000f, 0.0f},
    {-0.444444f, 0.051423f, 0.0f},
    {-0.388889f, 0.078785f, 0.0f},
    {-0.333333f, 0.069282f, 0.0f},
    {-0.277778f, 0.027362f, 0.0f},
    {-0.222222f, -0.027362f, 0.0f},
    {-0.166667f, -0.069282f, 0.0f},
    {-0.111111f, -0.078785f, 0.0f},
    {-0.055556f, -0.051423f, 0.0f},
    {0.000000f, -0.000000f, 0.0f},
    {0.055556f, 0.051423f, 0.0f},
    {0.111111f, 0.078785f, 0.0f},
    {0.166667f, 0.069282f, 0.0f},
    {0.222222f, 0.027362f, 0.0f},
    {0.277778f, -0.027362f, 0.0f},
    {0.333333f, -0.069282f, 0.0f},
    {0.388889f, -0.078785f, 0.0f},
    {0.444444f, -0.051423f, 0.0f},
    {0.500000f, -0.000000f, 0.0f},
    {0.0f, 0.0f, -1.0f},
    // upright bar
    {0.000000f, -0.300000f, 0.0f},
    {0.000000f, 0.300000f, 0.0f},
    {0.0f, 0.0f, -1.0f},
    // spiral
    {0.045000f, 0.000000f, 0.0f},
    {0.051525f, 0.011342f, 0.0f},
    {0.054924f, 0.025411f, 0.0f},
    {0.054354f, 0.041319f, 0.0f},
    {0.049224f, 0.057951f, 0.0f},
    {0.039249f, 0.074032f, 0.0f},
    {0.024493f, 0.088215f, 0.0f},
    {0.005377f, 0.099165f, 0.0f},
    {-0.017322f, 0.105658f, 0.0f},
    {-0.042502f, 0.106672f, 0.0f},
    {-0.068794f, 0.101463f, 0.0f},
    {-0.094630f, 0.089638f, 0.0f},
    {-0.118335f, 0.071200f, 0.0f},
    {-0.138227f, 0.046574f, 0.0f},
    {-0.152720f, 0.016609f, 0.0f},
    {-0.160433f, -0.017448f, 0.0f},
    {-0.160284f, -0.054006f, 0.0f},
    {-0.151575f, -0.091200f, 0.0f},
    {-0.134059f, -0.126987f, 0.0f},
    {-0.107980f, -0.159259f, 0.0f},
    {-0.074091f, -0.185956f, 0.0f},
    {-0.033639f, -0.205192f, 0.0f},
    {0.011677f, -0.215373f, 0.0f},
    {0.059779f, -0.215304f, 0.0f},
    {0.108299f, -0.204274f, 0.0f},
    {0.154703f, -0.182130f, 0.0f},
    {0.196415f, -0.149311f, 0.0f},
    {0.230962f, -0.106855f, 0.0f},
    {0.256110f, -0.056374f, 0.0f},
    {0.270000f, -0.000000f, 0.0f},
    {0.270000f, -0.000000f, 0.0f},
    {0.271265f, 0.059710f, 0.0f},
    {0.259128f, 0.119886f, 0.0f},
    {0.233475f, 0.177483f, 0.0f},
    {0.194886f, 0.229437f, 0.0f},
    {0.144641f, 0.272822f, 0.0f},
    {0.084687f, 0.305013f, 0.0f},
    {0.017558f, 0.323835f, 0.0f},
    {-0.053723f, 0.327694f, 0.0f},
    {-0.125783f, 0.315692f, 0.0f},
    {-0.195061f, 0.287693f, 0.0f},
    {-0.257979f, 0.244370f, 0.0f},
    {-0.311128f, 0.187199f, 0.0f},
    {-0.351449f, 0.118417f, 0.0f},
    {-0.376401f, 0.040936f, 0.0f},
    {-0.384114f, -0.041775f, 0.0f},
    {-0.373506f, -0.125849f, 0.0f},
    {-0.344368f, -0.207199f, 0.0f},
    {-0.297408f, -0.281720f, 0.0f},
    {-0.234247f, -0.345489f, 0.0f},
    {-0.157373f, -0.394975f, 0.0f},
    {-0.070040f, -0.427228f, 0.0f},
    {0.023858f, -0.440043f, 0.0f},
    {0.119973f, -0.432102f, 0.0f},
    {0.213691f, -0.403064f, 0.0f},
    {0.300365f, -0.353617f, 0.0f},
    {0.375536f, -0.285475f, 0.0f},
    {0.435167f, -0.201330f, 0.0f},
    {0.475850f, -0.104742f, 0.0f},
    {0.495000f, -0.000000f, 0.0f},
    {0.0f, 0.0f, -1.0f},
    // ring
    {0.360954f, 0.291303f, 0.0f},
    {0.350667f, 0.313662f, 0.0f},
    {0.336862f, 0.334039f, 0.0f},
    {0.319911f, 0.351883f, 0.0f},
    {0.300270f, 0.366715f, 0.0f},
    {0.278468f, 0.378136f, 0.0f},
    {0.255092f, 0.385837f, 0.0f},
    {0.230771f, 0.389613f, 0.0f},
    {0.206160f, 0.389360f, 0.0f},
    {0.181921f, 0.385086f, 0.0f},
    {0.158708f, 0.376906f, 0.0f},
    {0.137145f, 0.365040f, 0.0f},
    {0.137145f, 0.365040f, 0.0f},
    {0.117813f, 0.349808f, 0.0f},
    {0.101232f, 0.331619f, 0.0f},
    {0.087848f, 0.310964f, 0.0f},
    {0.078022f, 0.288398f, 0.0f},
    {0.072019f, 0.264529f, 0.0f},
    {0.070000f, 0.240000f, 0.0f},
    {0.072019f, 0.215471f, 0.0f},
    {0.078022f, 0.191602f, 0.0f},
    {0.087848f, 0.169036f, 0.0f},
    {0.101232f, 0.148381f, 0.0f},
    {0.117813f, 0.130192f, 0.0f},
    {0.137145f, 0.114960f, 0.0f},
    {0.158708f, 0.103094f, 0.0f},
    {0.181921f, 0.094914f, 0.0f},
    {0.206160f, 0.090640f, 0.0f},
    {0.230771f, 0.090387f, 0.0f},
    {0.255092f, 0.094163f, 0.0f},
    {0.278468f, 0.101864f, 0.0f},
    {0.300270f, 0.113285f, 0.0f},
    {0.319911f, 0.128117f, 0.0f},
    {0.336862f, 0.145961f, 0.0f},
    {0.350667f, 0.166338f, 0.0f},
    {0.360954f, 0.188697f, 0.0f},
    {0.0f, 0.0f, -1.0f},
    // zig-zag base
    {-0.600000f, -0.530000f, 0.0f},
    {-0.525000f, -0.430000f, 0.0f},
    {-0.450000f, -0.530000f, 0.0f},
    {-0.375000f, -0.430000f, 0.0f},
    {-0.300000f, -0.530000f, 0.0f},
    {-0.225000f, -0.430000f, 0.0f},
    {-0.150000f, -0.530000f, 0.0f},
    {-0.075000f, -0.430000f, 0.0f},
    {-0.075000f, -0.430000f, 0.0f},
    {0.000000f, -0.530000f, 0.0f},
    {0.075000f, -0.430000f, 0.0f},
    {0.150000f, -0.530000f, 0.0f},
    {0.225000f, -0.430000f, 0.0f},
    {0.300000f, -0.530000f, 0.0f},
    {0.375000f, -0.430000f, 0.0f},
    {0.450000f, -0.530000f, 0.0f},
    {0.525000f, -0.430000f, 0.0f},
    {0.600000f, -0.530000f, 0.0f},
    {0.0f, 0.0f, -1.0f},
    {0.0f, 0.0f, -1.0f},
};

// The new node gets its prev link at once; what remains is the old tail's next link, or first_
// when the list was empty.
PointNode* PointList::push_back(float x, float y, float z)
{
    PointNode* node = new PointNode{x, y, z, nullptr, last_};
    if (last_)
        last_->next = node;
    else
        first_ = node;
    last_ = node;
    ++count_;
    // An append shifts no index, but the cursor is dropped all the same, so the next at() starts
    // from the front.
    cursor_index_ = -1;
    return node;
}

// Starts at the cursor if one is set, else at index 0, and steps either way. With the cursor at 4,
// at(5) takes one step; in a list of 5 nodes, at(9) stops at index 4. A negative index ends at the
// first node.
PointNode* PointList::at(int index)
{
    if (!first_)
        return nullptr;
    PointNode* node = first_;
    int position = 0;
    // The index decides whether the cursor counts: after a removal cursor_ may still hold the
    // address of a deleted node while cursor_index_ is -1.
    if (cursor_index_ >= 0) {
        node = cursor_;
        position = cursor_index_;
    }
    while (position < index && node->next) {
        node = node->next;
        ++position;
    }
    // At most one of the two loops moves, since the first never steps beyond the index asked for.
    while (position > index && node->prev) {
        node = node->prev;
        --position;
    }
    cursor_ = node;
    // Stores the position reached, not the index asked for, so that node and index still match
    // after a request past either end.
    cursor_index_ = position;
    return node;
}

// Each conditional picks the pointer to overwrite: the neighbour's link, or first_ or last_ where
// there is no neighbour. Removing the only node therefore sets both ends to null. The node must
// belong to this list and must not be null, since its links are followed unchecked.
void PointList::remove(PointNode* node)
{
    (node->prev ? node->prev->next : first_) = node->next;
    (node->next ? node->next->prev : last_) = node->prev;
    delete node;
    --count_;
    // Otherwise the cursor could point at the deleted node, or carry an index one too high for a
    // node behind it.
    cursor_index_ = -1;
}

void PointList::pop_back()
{
    if (last_)
        remove(last_);
}

void PointList::clear()
{
    // Ends because remove moves last_ back one node each time and sets it to null with the final
    // one.
    while (last_)
        remove(last_);
}

StrokeNode* StrokeList::push_back()
{
    StrokeNode* node = new StrokeNode;
    node->prev = last_;
    if (last_)
        last_->next = node;
    else
        first_ = node;
    last_ = node;
    ++count_;
    return node;
}

StrokeNode* StrokeList::next()
{
    // A null cursor_ can mean "not started" or "past the end", and started_ tells the two apart.
    // Once the end is reached, further calls keep returning null until rewind().
    cursor_ = started_ ? (cursor_ ? cursor_->next : nullptr) : first_;
    started_ = true;
    return cursor_;
}

void StrokeList::clear()
{
    while (first_) {
        // The link is read before the delete, which also frees the stroke's points through the
        // PointList destructor.
        StrokeNode* following = first_->next;
        delete first_;
        first_ = following;
    }
    last_ = nullptr;
    count_ = 0;
    // The iteration cursor may name a stroke that was just deleted, so it is reset as well.
    rewind();
}

// Only the two ends are compared, so a stroke of a single point counts as closed: its first and
// last node are the same and the gap is 0.
bool logo_stroke_is_closed(const PointList& points)
{
    if (!points.first())
        return false;
    const Vec3 gap = points.last()->position().sub(points.first()->position());
    return gap.length() < 0.00001f;
}

// Each pass of the outer loop reads one stroke: the pentagon takes rows 0 to 5, row 6 ends it and
// the left arc begins at row 7. A second call without a clear() in between adds all eight strokes
// again behind the first set.
void logo_strokes_read()
{
    int row = 0;
    while (row < LOGO_STROKE_TABLE_SIZE) {
        StrokeNode* stroke = g_logo_strokes.push_back();
        // The row bound is tested first, so a table without an end triple is not read past its
        // last row.
        for (; row < LOGO_STROKE_TABLE_SIZE && LOGO_STROKE_TABLE[row][2] >= -0.5f; ++row)
            stroke->points.push_back(LOGO_STROKE_TABLE[row][0], LOGO_STROKE_TABLE[row][1], LOGO_STROKE_TABLE[row][2]);
        stroke->closed = logo_stroke_is_closed(stroke->points);
        ++row; // the end triple
        // Looks for the second end triple before another stroke is opened. Row 186 ends the
        // zig-zag and row 187 stops the loop here; without this test an empty ninth stroke would
        // be appended.
        if (row >= LOGO_STROKE_TABLE_SIZE || LOGO_STROKE_TABLE[row][2] < -0.5f)
            break;
    }
}
