// The enemy loop of script_bench.cpp written in Lua 5.4, as the yardstick
// for the interpreter's time per call.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_compare.h"
#include "bench/script/enemy_loop.h"

namespace {

const char LUA_LOOP[] = R"(
function LOOP(this)
  if this.status == 0 then
    this.xdest = RAQUETTE_x
    this.status = 1
    this.t = 0
  end
  this.t = this.t + DELTA_T * 0.01
  if this.t > 1 then
    this.t = 0
    this.entier1 = this.entier1 + 1
  end
  this.vx = (this.xdest - this.x) * 0.05
  this.vy = (this.ydest - this.y) * 0.05
  this.x = this.x + this.vx * DELTA_T
  this.y = this.y + this.vy * DELTA_T
  this.rz = this.rz + 0.02 * DELTA_T
  if this.x < 0 then this.x = 0 end
  if this.x > 1 then this.x = 1 end
  this.flottant1 = math.sin(this.t * 6.28)
  this.y = this.y + this.flottant1 * 0.001
  this.entier2 = COLLISION()
  if this.entier2 == 1 then this.status = 2 end
  this.entier3 = DESTINATION()
  if this.status == 2 then this.zoom = this.zoom + 0.01 end
end
)";

int g_lua_collisions = 0;

int lua_collision(lua_State* state)
{
    lua_pushinteger(state, (++g_lua_collisions & 63) == 0 ? 1 : 0);
    return 1;
}

int lua_destination(lua_State* state)
{
    lua_pushinteger(state, 0);
    return 1;
}

struct Field {
    const char* name;
    float BenchEnemy::*real;
    int32_t BenchEnemy::*whole;
};

const Field FIELDS[] = {
    {"x", &BenchEnemy::x, nullptr},           {"y", &BenchEnemy::y, nullptr},
    {"vx", &BenchEnemy::vx, nullptr},         {"vy", &BenchEnemy::vy, nullptr},
    {"rz", &BenchEnemy::rz, nullptr},         {"status", nullptr, &BenchEnemy::status},
    {"xdest", &BenchEnemy::xdest, nullptr},   {"ydest", &BenchEnemy::ydest, nullptr},
    {"t", &BenchEnemy::t, nullptr},           {"zoom", &BenchEnemy::zoom, nullptr},
    {"entier1", nullptr, &BenchEnemy::entier1}, {"entier2", nullptr, &BenchEnemy::entier2},
    {"entier3", nullptr, &BenchEnemy::entier3}, {"flottant1", &BenchEnemy::flottant1, nullptr},
};

// A table with the fields of a fresh enemy, left on the stack.
void push_enemy(lua_State* lua)
{
    const BenchEnemy fresh;
    lua_newtable(lua);
    for (const Field& f : FIELDS) {
        if (f.real)
            lua_pushnumber(lua, fresh.*(f.real));
        else
            lua_pushinteger(lua, fresh.*(f.whole));
        lua_setfield(lua, -2, f.name);
    }
}

// The enemy at `index` after `calls` runs of the Lua loop, against the
// interpreter's: whole fields equal, real ones within 1e-4 relative (floats
// there, doubles here; by about 100 runs their sums of 0.01 part ways).
bool same_enemy_after(lua_State* lua, int index, int calls)
{
    g_lua_collisions = 0;
    for (int i = 0; i < calls; i++) {
        lua_getglobal(lua, "LOOP");
        lua_pushvalue(lua, index);
        lua_call(lua, 1, 0);
    }
    const BenchEnemy ours = bench_enemy_after(calls);
    bool same = true;
    for (const Field& f : FIELDS) {
        lua_getfield(lua, index, f.name);
        const double value = lua_tonumber(lua, -1);
        lua_pop(lua, 1);
        same = same && (f.real ? std::fabs(value - ours.*(f.real)) <= 1e-4 * std::fmax(1.0, std::fabs(value)) : value == ours.*(f.whole));
    }
    return same;
}

void BM_EnemyLoopLua(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    lua_pushnumber(lua, 1.0);
    lua_setglobal(lua, "DELTA_T");
    lua_pushnumber(lua, 0.4);
    lua_setglobal(lua, "RAQUETTE_x");
    lua_register(lua, "COLLISION", lua_collision);
    lua_register(lua, "DESTINATION", lua_destination);
    if (luaL_dostring(lua, LUA_LOOP) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    push_enemy(lua);
    if (!bench_same_output(state, same_enemy_after(lua, lua_gettop(lua), 64),
                           "every field of the enemy after 64 runs, reals within 1e-4 relative")) {
        lua_close(lua);
        return;
    }
    push_enemy(lua);
    int enemy = lua_gettop(lua);
    for (auto _ : state) {
        lua_getglobal(lua, "LOOP");
        lua_pushvalue(lua, enemy);
        lua_call(lua, 1, 0);
    }
    lua_close(lua);
}
BENCHMARK(BM_EnemyLoopLua);

} // namespace
