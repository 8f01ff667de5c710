-- Runs the LV2 edition of Orlavex inside an Ardour session on the dummy
-- audio backend, reads its output ports, saves the session with the meter
-- running and keeps it running, for run_lv2_in_ardour.py.
--
-- One stereo track, both inputs from the dummy backend's 1 kHz capture port
-- of its "Sine Wave 1K, 1/3 Oct" device (a -18 dBFS sine), monitored, with
-- Orlavex (LV2, found through LV2_PATH) as its first plug-in.
--
-- Environment: ORLAVEX_SESSION_DIR (a new, empty folder for the session).
--
-- Output lines:
--   port <index> <value> <name>  output ports as Ardour reads them
--   saved                      the session was saved
--   marker                     after the wait, just before Lua marks it dirty
--   preset <uri>, after preset  a preset loaded from Ardour's preset list,
--                              then the ports it changed
--   transport <stage> <time>   Time (port 18) at each stage of the Transport
--                              check (stopped, rolled, held)
--   error <text>

local session_dir = os.getenv("ORLAVEX_SESSION_DIR")
local function fail(text)
  print("error " .. text)
  os.exit(2)
end
if not session_dir then fail("ORLAVEX_SESSION_DIR is not set") end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if not backend then fail("the dummy audio backend is not available") end
backend:set_device_name("Sine Wave 1K, 1/3 Oct")

local s = create_session(session_dir, "orlavex-lv2", 48000)
if not s then fail("could not create a session in " .. session_dir) end

-- A line in the probe's log (ORLAVEX_DIRTY_LOG), to place its entries.
local function log_mark(word)
  local path = os.getenv("ORLAVEX_DIRTY_LOG")
  if not path then return end
  local f = io.open(path, "a")
  if f then
    f:write(word .. "\n")
    f:close()
  end
end

local function run_seconds(seconds)
  local n = math.ceil(seconds * s:nominal_sample_rate() / s:get_block_size())
  if not ARDOUR.LuaAPI.wait_for_process_callback(n, n * 200 + 10000) then
    close_session()
    fail("the engine stopped calling back")
  end
end

local _, t = AudioEngine:get_backend_ports("", ARDOUR.DataType("audio"),
  ARDOUR.PortFlags.IsOutput, C.StringVector())
local captures = {}
for n in t[4]:iter() do
  local k = n:match("^system:capture_(%d+)$")
  if k then captures[tonumber(k)] = n end
end
if #captures == 0 then fail("the dummy backend has no capture ports") end
local port_1k = captures[math.floor(#captures / 2) + 1]

local list = s:new_audio_track(2, 2, nil, 1, "Device 1k", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, false, false)
if list:size() ~= 1 then fail("could not create the track") end
local track = list:front()
track:input():disconnect_all(nil)
if track:input():nth(0):connect(port_1k) ~= 0 or track:input():nth(1):connect(port_1k) ~= 0 then
  fail("could not connect the track input to " .. port_1k)
end
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput,
  PBD.GroupControlDisposition.NoGroup)

local meter = ARDOUR.LuaAPI.new_plugin(s, "urn:kestrowyn:orlavex", ARDOUR.PluginType.LV2, "")
if meter:isnil() then fail("Ardour does not know the LV2 plug-in urn:kestrowyn:orlavex") end
if track:add_processor_by_index(meter, 0, nil, true) ~= 0 then fail("could not add Orlavex") end
local insert = meter:to_insert()
local plugin = insert:plugin(0)

-- Ardour numbers the control ports, inputs and outputs alike, from 0 in
-- port order; the first control port is port 4 (after the four audio ports).
local first_control = 4
local reset = 9
local function port_value(port)
  local ok = false
  return ARDOUR.LuaAPI.get_plugin_insert_param(insert, port - first_control, ok)
end

s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
run_seconds(1)
-- Reset (a trigger port) pressed and released: measure from here on.
ARDOUR.LuaAPI.set_processor_param(meter, reset - first_control, 1)
run_seconds(0.2)
ARDOUR.LuaAPI.set_processor_param(meter, reset - first_control, 0)
run_seconds(6)

for port = 11, 28 do
  print(string.format("port %d %.6f %s", port, port_value(port), plugin:parameter_label(port)))
end

if s:save_state("", false, false, false, false, false) ~= 0 then fail("could not save") end
print("saved")
log_mark("saved")
run_seconds(4)
log_mark("marker")
print("marker")
s:set_dirty()
log_mark("end")

-- A platform from Ardour's preset menu: the plug-in's presets.
local preset = plugin:preset_by_label("Broadcast EBU R128")
if not preset then fail("Ardour lists no preset named Broadcast EBU R128") end
if not plugin:load_preset(preset) then fail("Ardour could not load the preset") end
print("preset " .. preset.uri)
run_seconds(0.5)
print("after preset")
for _, port in ipairs({ 4, 23, 24 }) do
  print(string.format("port %d %.6f %s", port, port_value(port), plugin:parameter_label(port)))
end

-- Transport (port 31) from Ardour's time:Position: "Reset on play" chosen
-- while rolling changes nothing; stopped it measures on; rolling restarts
-- it. "While playing" then holds it while stopped.
local transport = 31
local function print_time(stage)
  print(string.format("transport %s %.6f", stage, port_value(18)))
end
ARDOUR.LuaAPI.set_processor_param(meter, transport - first_control, 1)
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
run_seconds(1)
print_time("stopped")
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
run_seconds(1.5)
print_time("rolled")
ARDOUR.LuaAPI.set_processor_param(meter, transport - first_control, 2)
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
run_seconds(2)
print_time("held")

s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
run_seconds(0.1)
close_session()
print("done")
