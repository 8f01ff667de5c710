-- What an Ardour user meets in Orlavex's parameter view, for run_in_ardour.py
-- --host-view: the descriptors Ardour builds from the plug-in's parameter
-- properties, a button pressed through its control, whether a saved session
-- stays clean with each Host Updates mode, and the saved controls after the
-- session is loaded again.
--
-- Environment: ORLAVEX_SESSION_DIR (a new, empty folder), ORLAVEX_DIRTY_LOG
-- (the file the preloaded probe appends "set_dirty" / "unset_dirty" to; this
-- script appends its own "mark ..." lines, so the file tells what happened
-- between them).
--
-- Output lines:
--   desc <index> <lower> <upper> <toggled> <integer_step> <step> <rangesteps> <label>
--   pressed <presses> <platform after them>
--   restored <platform> <target> <ceiling> <pause> <host updates>   (plain values)
--   error <text>

local session_dir = os.getenv("ORLAVEX_SESSION_DIR")
local dirty_log = os.getenv("ORLAVEX_DIRTY_LOG")
local sample_rate = 48000

local function fail(text)
  print("error " .. text)
  os.exit(2)
end

if not session_dir or not dirty_log then fail("ORLAVEX_SESSION_DIR or ORLAVEX_DIRTY_LOG unset") end

local function mark(text)
  local f = io.open(dirty_log, "a")
  if not f then fail("cannot write " .. dirty_log) end
  f:write("mark " .. text .. "\n")
  f:close()
end

if not AudioEngine:set_backend("None (Dummy)", "", "") then fail("no dummy audio backend") end
local s = create_session(session_dir, "hostview", sample_rate)
if not s then fail("could not create a session in " .. session_dir) end

local function run_seconds(seconds)
  local n = math.ceil(seconds * s:nominal_sample_rate() / s:get_block_size())
  if not ARDOUR.LuaAPI.wait_for_process_callback(n, n * 200 + 10000) then
    fail("the engine stopped calling back")
  end
end

local list = s:new_audio_track(2, 2, nil, 1, "Meter", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, false, false)
if list:size() ~= 1 then fail("could not create a track") end
local track = list:front()
track:input():disconnect_all(nil)
local gen = ARDOUR.LuaAPI.new_luaproc(s, "SinGen")
if gen:isnil() then fail("Ardour's SinGen generator is missing") end
ARDOUR.LuaAPI.set_processor_param(gen, 0, 997)
ARDOUR.LuaAPI.set_processor_param(gen, 1, -20)
if track:add_processor_by_index(gen, 0, nil, true) ~= 0 then fail("could not add SinGen") end
local meter = ARDOUR.LuaAPI.new_plugin(s, "Orlavex", ARDOUR.PluginType.LXVST, "")
if meter:isnil() then fail("Ardour does not know the Orlavex VST plug-in") end
if track:add_processor_by_index(meter, 1, nil, true) ~= 0 then fail("could not add Orlavex") end
local insert = meter:to_insert()

local function control(index)
  return insert:to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index), false)
end
local function plugin_value(index)
  return ARDOUR.LuaAPI.get_plugin_insert_param(insert, index, false)
end

-- The descriptors: Platform, Target, TP Ceiling, the buttons, Pause, a
-- reading and Host Updates.
for _, k in ipairs({ 0, 1, 2, 3, 4, 5, 6, 9, 81 }) do
  local d = control(k):desc()
  print(string.format("desc %d %.9g %.9g %s %s %.9g %d %s", k, d.lower, d.upper,
    tostring(d.toggled), tostring(d.integer_step), d.step, d.rangesteps, d.label))
end

-- Next Platform pressed three times through its control, as Ardour's switch
-- button does: it sends 1 and follows the plug-in's announcement back to 0.
for _ = 1, 3 do
  control(4):set_value(1, PBD.GroupControlDisposition.NoGroup)
  run_seconds(0.05)
end
print(string.format("pressed 3 %d", math.floor(plugin_value(0) * 16 + 0.5)))

-- A user's settings that a restore in the wrong order would spoil: Deezer,
-- then Target -17.5 LUFS and TP Ceiling -2.3 dBTP.
control(0):set_value(8 / 16, PBD.GroupControlDisposition.NoGroup)
control(1):set_value((-17.5 + 30) / 25, PBD.GroupControlDisposition.NoGroup)
control(2):set_value((-2.3 + 6) / 6, PBD.GroupControlDisposition.NoGroup)

s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
run_seconds(1)
-- Each mode: set it, let the meter run, save, and run on for four seconds.
for _, mode in ipairs({ { "Off", 1.0 }, { "Once a second", 0.5 }, { "Live", 0.0 } }) do
  control(81):set_value(mode[2], PBD.GroupControlDisposition.NoGroup)
  run_seconds(1)
  mark("save " .. mode[1])
  s:save_state("", false, false, false, false, false)
  mark("saved " .. mode[1])
  run_seconds(4)
  mark("end " .. mode[1])
end

-- Saved with the meter in "Off", so that the loaded session can be told apart
-- from a fresh one by Host Updates too.
control(81):set_value(1.0, PBD.GroupControlDisposition.NoGroup)
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
run_seconds(0.1)
s:save_state("", false, false, false, false, false)
close_session()

s = load_session(session_dir, "hostview")
if not s then fail("could not load the saved session") end
mark("saved Reopened")
run_seconds(0.2)
local route = s:route_by_name("Meter")
if route:isnil() then fail("the loaded session has no Meter track") end
local restored = nil
local i = 0
while not route:nth_plugin(i):isnil() do
  local p = route:nth_plugin(i)
  if p:display_name() == "Orlavex" then restored = p:to_insert() end
  i = i + 1
end
if not restored then fail("the loaded session has no Orlavex") end
local function restored_value(index)
  return ARDOUR.LuaAPI.get_plugin_insert_param(restored, index, false)
end
print(string.format("restored %.9g %.9g %.9g %.9g %.9g", restored_value(0) * 16,
  -30 + 25 * restored_value(1), -6 + 6 * restored_value(2), restored_value(6),
  2 * restored_value(81)))
-- Reopened, the session is as saved: not modified (the window title would
-- show "*"), also after the plug-in ran a while.
run_seconds(2)
mark("end Reopened")
-- Closing a loaded session waits for ever in ardour7-lua 7.3; the process
-- ends here instead, with nothing left to save.
print("done")
io.stdout:flush()
os.exit(0)
