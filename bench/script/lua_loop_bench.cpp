// The enemy loop of script_bench.cpp written in Lua 5.4, as the yardstick
// for the interpreter's time per call.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <benchmark/benchmark.h>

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
    lua_newtable(lua);
    const char* const FIELDS[] = {"x", "y", "vx", "vy", "rz", "status", "xdest", "ydest", "t", "zoom",
                                  "entier1", "entier2", "entier3", "flottant1"};
    for (const char* field : FIELDS) {
        lua_pushnumber(lua, 0.5);
        lua_setfield(lua, -2, field);
    }
    lua_pushinteger(lua, 0);
    lua_setfield(lua, -2, "status");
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
