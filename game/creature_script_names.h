// The names enemy and boss scripts see: host variables and host function
// prototypes in binding order, and the THIS fields in record word order. The
// game binds them to its variables and functions; script_check binds the same
// names to dummies.
#pragma once

#include "script/script_program.h"

struct CreatureHostName {
    int kind;  // HOST_FLOAT_VARIABLE, HOST_INT_VARIABLE, HOST_FUNCTION or HOST_END
    const char* name;
};

inline constexpr CreatureHostName ENEMY_HOST_NAMES[] = {
    {HOST_FLOAT_VARIABLE, "DELTA_T"},
    {HOST_FLOAT_VARIABLE, "RAQUETTE.x"},
    {HOST_FLOAT_VARIABLE, "RAQUETTE.y"},
    {HOST_INT_VARIABLE, "COLLISION_HAUT_ECRAN"},
    {HOST_END, nullptr},
    {HOST_FUNCTION, "int COLLISION()"},
    {HOST_FUNCTION, "int DESTINATION()"},
    {HOST_FUNCTION, "int SUIVANTE()"},
    {HOST_FUNCTION, "int NEWTARGET()"},
    {HOST_FUNCTION, "int ORIENTATIONDESTINATION()"},
    {HOST_FUNCTION, "int ORIENTATIONRAQUETTE()"},
    {HOST_FUNCTION, "int DESTINATIONRAQUETTE()"},
    {HOST_FUNCTION, "int DESTINATIONBALLE()"},
    {HOST_END, nullptr},
};

inline constexpr CreatureHostName BOSS_HOST_NAMES[] = {
    {HOST_FLOAT_VARIABLE, "DELTA_T"},
    {HOST_FLOAT_VARIABLE, "RAQUETTE.x"},
    {HOST_FLOAT_VARIABLE, "RAQUETTE.y"},
    {HOST_INT_VARIABLE, "WALK"},
    {HOST_INT_VARIABLE, "FIRE"},
    {HOST_INT_VARIABLE, "LEFT"},
    {HOST_INT_VARIABLE, "RIGHT"},
    {HOST_END, nullptr},
    {HOST_FUNCTION, "int DOANIM(int n)"},
    {HOST_FUNCTION, "int ENDANIM()"},
    {HOST_FUNCTION, "int ANIM()"},
    {HOST_FUNCTION, "int GOTORANDOM(float x,float y)"},
    {HOST_FUNCTION, "int ORIENTATIONDEST()"},
    {HOST_FUNCTION, "int ORIENTATION()"},
    {HOST_FUNCTION, "int LOOKAT(float x,float y)"},
    {HOST_FUNCTION, "int LOOKATRANDOM()"},
    {HOST_FUNCTION, "int LOOKAT90(float x,float y)"},
    {HOST_END, nullptr},
};

#define CREATURE_SHOT_FIELDS(n)                                                                        \
    {THIS_FLOAT, "THIS.tir" #n ".x"}, {THIS_FLOAT, "THIS.tir" #n ".y"}, {THIS_FLOAT, "THIS.tir" #n ".size"}, \
        {THIS_FLOAT, "THIS.tir" #n ".decal"}
#define CREATURE_SHOTS_AND_FREE_FIELDS                                                                     \
    CREATURE_SHOT_FIELDS(1), CREATURE_SHOT_FIELDS(2), CREATURE_SHOT_FIELDS(3), CREATURE_SHOT_FIELDS(4),     \
        CREATURE_SHOT_FIELDS(5), CREATURE_SHOT_FIELDS(6), CREATURE_SHOT_FIELDS(7), CREATURE_SHOT_FIELDS(8), \
        {THIS_INT, "THIS.tir_active"}, {THIS_INT, "THIS.entier1"}, {THIS_INT, "THIS.entier2"},              \
        {THIS_INT, "THIS.entier3"}, {THIS_INT, "THIS.entier4"}, {THIS_INT, "THIS.entier5"},                 \
        {THIS_FLOAT, "THIS.flottant1"}, {THIS_FLOAT, "THIS.flottant2"}, {THIS_FLOAT, "THIS.flottant3"},     \
        {THIS_FLOAT, "THIS.flottant4"}, {THIS_FLOAT, "THIS.flottant5"}

inline constexpr ThisField ENEMY_THIS_TABLE[] = {
    {THIS_FLOAT, "THIS.x"},     {THIS_FLOAT, "THIS.y"},     {THIS_FLOAT, "THIS.vx"},
    {THIS_FLOAT, "THIS.vy"},    {THIS_FLOAT, "THIS.rx"},    {THIS_FLOAT, "THIS.ry"},
    {THIS_FLOAT, "THIS.rz"},    {THIS_INT, "THIS.status"},  {THIS_FLOAT, "THIS.xdest"},
    {THIS_FLOAT, "THIS.ydest"}, {THIS_FLOAT, "THIS.xsrc"},  {THIS_FLOAT, "THIS.ysrc"},
    {THIS_FLOAT, "THIS.t"},     {THIS_INT, "THIS.indexliste"}, {THIS_INT, "THIS.Tir"},
    {THIS_FLOAT, "THIS.zoom"},  CREATURE_SHOTS_AND_FREE_FIELDS,
    {THIS_INT, "THIS.pointsdevie"},
    {THIS_END, nullptr},
};

inline constexpr ThisField BOSS_THIS_TABLE[] = {
    {THIS_FLOAT, "THIS.x"},      {THIS_FLOAT, "THIS.y"},      {THIS_FLOAT, "THIS.rx"},
    {THIS_FLOAT, "THIS.ry"},     {THIS_FLOAT, "THIS.rz"},     {THIS_FLOAT, "THIS.irx"},
    {THIS_FLOAT, "THIS.iry"},    {THIS_FLOAT, "THIS.irz"},    {THIS_INT, "THIS.status"},
    {THIS_FLOAT, "THIS.xdest"},  {THIS_FLOAT, "THIS.ydest"},  {THIS_FLOAT, "THIS.xsrc"},
    {THIS_FLOAT, "THIS.ysrc"},   {THIS_FLOAT, "THIS.t"},      {THIS_INT, "THIS.indexliste"},
    {THIS_FLOAT, "THIS.SAT1.x"}, {THIS_FLOAT, "THIS.SAT1.y"}, {THIS_FLOAT, "THIS.SAT2.x"},
    {THIS_FLOAT, "THIS.SAT2.y"}, {THIS_FLOAT, "THIS.SAT1.w"}, {THIS_FLOAT, "THIS.SAT2.w"},
    {THIS_FLOAT, "THIS.zoom"},   {THIS_INT, "THIS.Tir"},      CREATURE_SHOTS_AND_FREE_FIELDS,
    {THIS_INT, "THIS.NBSATS"},   {THIS_INT, "THIS.NRJ"},      {THIS_INT, "THIS.NRJSAT1"},
    {THIS_INT, "THIS.NRJSAT2"},  {THIS_END, nullptr},
};

#undef CREATURE_SHOTS_AND_FREE_FIELDS
#undef CREATURE_SHOT_FIELDS

constexpr int ENEMY_THIS_ROWS = sizeof(ENEMY_THIS_TABLE) / sizeof(ENEMY_THIS_TABLE[0]) - 1;
constexpr int BOSS_THIS_ROWS = sizeof(BOSS_THIS_TABLE) / sizeof(BOSS_THIS_TABLE[0]) - 1;
static_assert(ENEMY_THIS_ROWS == 60);
static_assert(BOSS_THIS_ROWS == 70);
