// Capacities and guards of the description reader and the script language,
// gathered in one place. Scripts come from data files: every table is
// checked against these, and every run is bounded.
#pragma once

#include <cstdint>

// Program tables.
constexpr int SCRIPT_MAX_GLOBALS = 64;
constexpr int SCRIPT_MAX_STRUCT_TYPES = 16;   // "vector" and "matrix" included
constexpr int SCRIPT_MAX_MEMBERS = 128;
constexpr int SCRIPT_MAX_CALLABLE = 512;      // named functions, host ones included

// Function tables.
constexpr int SCRIPT_MAX_LOCALS = 64;
constexpr int SCRIPT_MAX_PARAMETERS = 12;
constexpr int SCRIPT_VARIABLE_SLOTS = SCRIPT_MAX_LOCALS + SCRIPT_MAX_PARAMETERS;
constexpr int SCRIPT_MAX_STATEMENTS = 8192;
constexpr int SCRIPT_BLOCK_STACK = 31;        // open blocks while compiling a body

// Largest element count of an array or struct array declaration.
constexpr int SCRIPT_MAX_ARRAY = 4096;

// Texts.
constexpr int SCRIPT_STATEMENT_TEXT = 256;    // statements and code lines: 255 characters
constexpr int SCRIPT_DECLARATION_LINE = 512;  // declaration lines: 511 characters
constexpr int SCRIPT_CODE_MAX = 127;          // longest OperandCode text
constexpr int SCRIPT_PARAMETER_TEXT = 128;    // char* argument copies: 127 characters

// Runs.
constexpr int SCRIPT_LOOP_STACK = 16;         // nested for loops, nested while loops
constexpr int SCRIPT_CALL_DEPTH = 64;         // nested script calls
constexpr int SCRIPT_RUN_BUDGET = 1000000;    // statements per top-level run
constexpr int SCRIPT_MALLOC_MAX = 65536;      // largest malloc block
constexpr int SCRIPT_BUILTIN_ARGS = 16;       // memory built-in and method arguments

// Description files.
constexpr int SCHEMA_LINE = 512;              // lines and tokens: 511 characters
constexpr int SCHEMA_MAX_TOP_ROWS = 128;      // Block and Code rows of one schema
constexpr int SCHEMA_MAX_FIELDS = 256;        // field rows of one block
constexpr int SCHEMA_MAX_SUB_BLOCKS = 128;    // sub-block rows of one block
constexpr int SCHEMA_MAX_SUB_FIELDS = 64;     // field rows of one sub-block
constexpr int SCHEMA_INT_LIST_ROW = 32;       // ints per IntList row, the -1 included
constexpr int SCHEMA_RECORD_WORDS = 9;        // words of a Rect or Color record
constexpr uint32_t PACKED_TEXT_MAX = 16u << 20;  // largest unpacked text
