#include "script/text_stream.h"

void text_stream_read_line(TextStream* stream, char* buffer, int size)
{
    stream->line++;
    if (stream->position >= stream->end)
        return;
    int n = 0;
    while (stream->position < stream->end && stream->data[stream->position] != '\r') {
        if (n < size - 1)
            buffer[n++] = stream->data[stream->position];
        stream->position++;
    }
    buffer[n] = 0;
    if (stream->position < stream->end)
        stream->position++;
    while (stream->position < stream->end && stream->data[stream->position] == '\n')
        stream->position++;
}

int text_stream_at_end(const TextStream* stream)
{
    return stream->position >= stream->end ? 1 : 0;
}

void TextStream::rewind()
{
    position = rewind_position;
    line = rewind_line;
}

void TextStream::read_statement(char stop, char* buffer, int size)
{
    rewind_line = line;
    rewind_position = position;
    int n = 0;
    int depth = 0;
    while (position < end) {
        char c = data[position++];
        if (c == '\r')
            line++;
        if (depth == 0 && (c == '\r' || c == '\n'))
            break;
        if (c == '(')
            depth++;
        else if (c == ')' && depth > 0)
            depth--;
        if (n < size - 1)
            buffer[n++] = c;
        if (depth == 0 && c == stop)
            break;
    }
    buffer[n] = 0;
}

int TextStream::statement_is_simple()
{
    int depth = 0;
    for (uint32_t p = rewind_position; p < end; p++) {
        char c = data[p];
        if (c == '(')
            depth++;
        else if (c == ')' && depth > 0)
            depth--;
        else if (depth == 0 && c == ';')
            return 1;
        else if (depth == 0 && c == '{')
            return 0;
    }
    return 1;
}

void TextStream::skip_condition()
{
    rewind();
    int depth = 0;
    bool opened = false;
    while (position < end) {
        char c = data[position++];
        if (c == '\r')
            line++;
        if (c == '(') {
            depth++;
            opened = true;
        } else if (c == ')' && depth > 0) {
            if (--depth == 0 && opened)
                return;
        }
    }
}

void TextStream::skip_else()
{
    rewind();
    while (position + 4 <= end) {
        if (data[position] == 'e' && data[position + 1] == 'l' && data[position + 2] == 's' &&
            data[position + 3] == 'e') {
            position += 4;
            return;
        }
        if (data[position] == '\r')
            line++;
        position++;
    }
    position = end;
}

void TextStream::skip_past(char c)
{
    rewind();
    while (position < end) {
        char d = data[position++];
        if (d == '\r')
            line++;
        if (d == c)
            break;
    }
    rewind_position = position;
    rewind_line = line;
}
