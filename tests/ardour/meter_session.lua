-- Runs Orlavex inside an Ardour session on the dummy audio backend and prints
-- what Ardour reads back from it, one reading per line, for run_in_ardour.py.
--
-- Two stereo tracks, each with its own Orlavex instance:
--   "Device 1k": both inputs from the dummy backend's 1 kHz capture port of its
--                "Sine Wave 1K, 1/3 Oct" test-signal device (a -18 dBFS sine;
--                the ports are 1/3 octave apart, 1 kHz at the middle port);
--   "SinGen 997": Ardour's own SinGen generator (997 Hz, -20 dB) in front of
--                the plug-in.
-- The "Device 1k" meter follows the transport ("Reset on play"): it measures
-- while the transport stands, and rolling the transport restarts it. The
-- "SinGen 997" meter stays "Free". Then the transport rolls while the
-- meters run.
--
-- Environment: ORLAVEX_SESSION_DIR (a new, empty folder for the session).
--
-- Output lines:
--   stage <name>   (the param lines that follow belong to that stage)
--   param <track> <index> <control value> <plug-in value>   (both normalized)
--   peak <track> <dBFS of Ardour's own post-fader meter, channel 0 and 1>
--   cycles <number of process cycles the measurement ran>
--   error <text>

local session_dir = os.getenv("ORLAVEX_SESSION_DIR")
local sample_rate = 48000

local function fail(text)
  print("error " .. text)
  os.exit(2)
end

if not session_dir then fail("ORLAVEX_SESSION_DIR is not set") end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if not backend then fail("the dummy audio backend is not available") end
backend:set_device_name("Sine Wave 1K, 1/3 Oct")

local s = create_session(session_dir, "orlavex", sample_rate)
if not s then fail("could not create a session in " .. session_dir) end

-- Process cycles of the engine for a span of seconds.
local function cycles_for(seconds)
  return math.ceil(seconds * s:nominal_sample_rate() / s:get_block_size())
end

local function run_cycles(n)
  if not ARDOUR.LuaAPI.wait_for_process_callback(n, n * 200 + 10000) then
    close_session()
    fail("the engine stopped calling back")
  end
end

local function new_track(name)
  local list = s:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, false, false)
  if list:size() ~= 1 then fail("could not create track " .. name) end
  return list:front()
end

local function add_orlavex(track, index)
  local p = ARDOUR.LuaAPI.new_plugin(s, "Orlavex", ARDOUR.PluginType.LXVST, "")
  if p:isnil() then fail("Ardour does not know the Orlavex VST plug-in (scanner cache)") end
  if track:add_processor_by_index(p, index, nil, true) ~= 0 then
    fail("could not add Orlavex to " .. track:name())
  end
  return p
end

-- The capture ports of the test-signal device, in port order.
local _, t = AudioEngine:get_backend_ports("", ARDOUR.DataType("audio"),
  ARDOUR.PortFlags.IsOutput, C.StringVector())
local captures = {}
for n in t[4]:iter() do
  local k = n:match("^system:capture_(%d+)$")
  if k then captures[tonumber(k)] = n end
end
if #captures == 0 then fail("the dummy backend has no capture ports") end
local port_1k = captures[math.floor(#captures / 2) + 1]

local device_track = new_track("Device 1k")
device_track:input():disconnect_all(nil)
if device_track:input():nth(0):connect(port_1k) ~= 0
    or device_track:input():nth(1):connect(port_1k) ~= 0 then
  fail("could not connect the track input to " .. port_1k)
end
device_track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput,
  PBD.GroupControlDisposition.NoGroup)
local device_meter = add_orlavex(device_track, 0)

local gen_track = new_track("SinGen 997")
gen_track:input():disconnect_all(nil)
local gen = ARDOUR.LuaAPI.new_luaproc(s, "SinGen")
if gen:isnil() then fail("Ardour's SinGen generator is missing") end
ARDOUR.LuaAPI.set_processor_param(gen, 0, 997) -- Frequency, Hz
ARDOUR.LuaAPI.set_processor_param(gen, 1, -20) -- Gain, dB
if gen_track:add_processor_by_index(gen, 0, nil, true) ~= 0 then fail("could not add SinGen") end
local gen_meter = add_orlavex(gen_track, 1)

-- SinGen's gain must sit before the plug-in's in the chain.
local order = {}
local i = 0
while not gen_track:nth_processor(i):isnil() do
  order[#order + 1] = gen_track:nth_processor(i):display_name()
  i = i + 1
end
print("chain SinGen 997: " .. table.concat(order, " | "))

local meters = { { "device", device_meter, device_track }, { "singen", gen_meter, gen_track } }

local function print_params(indices)
  for _, m in ipairs(meters) do
    local insert = m[2]:to_insert()
    for _, k in ipairs(indices) do
      local ok = false
      print(string.format("param %s %d %.9g %.9g", m[1], k,
        ARDOUR.LuaAPI.get_processor_param(m[2], k),
        ARDOUR.LuaAPI.get_plugin_insert_param(insert, k, ok)))
    end
  end
end

-- 82 Transport: "Reset on play" (item 1 of 3) on the device meter.
ARDOUR.LuaAPI.set_processor_param(device_meter, 82, 0.5)
run_cycles(cycles_for(3))
print("stopped " .. tostring(not s:transport_rolling()))
print("stage stopped")
print_params({ 14, 82 })

s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
run_cycles(cycles_for(1))
print("stage rolled")
print_params({ 14 })
-- Let SinGen's gain ramp settle and every level reach the meters, then start
-- the measurement afresh with the plug-in's Reset control.
run_cycles(cycles_for(1))
print("rolling " .. tostring(s:transport_rolling()))
print("stage measured")
for _, m in ipairs(meters) do ARDOUR.LuaAPI.set_processor_param(m[2], 5, 1) end
local measured = cycles_for(6)
run_cycles(measured)
print("cycles " .. measured)

-- 1 Target, 7 Momentary, 8 Short Term, 9 Integrated, 11 True Peak, 14 Time,
-- 15 Gain to Target, 0 Platform.
print_params({ 0, 1, 7, 8, 9, 11, 14, 15 })
for _, m in ipairs(meters) do
  local pm = m[3]:peak_meter()
  print(string.format("peak %s %.6f %.6f", m[1], pm:meter_level(0, ARDOUR.MeterType.MeterPeak),
    pm:meter_level(1, ARDOUR.MeterType.MeterPeak)))
end

-- Another platform, chosen two ways: the Platform parameter (3: Apple Music)
-- on one instance and Ardour's preset menu, that is the plug-in's programs
-- (Deezer), on the other.
ARDOUR.LuaAPI.set_processor_param(device_meter, 0, 3 / 16)
local plugin = gen_meter:to_insert():plugin(0)
local preset = plugin:preset_by_label("Deezer")
if not preset then fail("Ardour lists no program named Deezer") end
if not plugin:load_preset(preset) then fail("Ardour could not load the Deezer program") end
print("preset " .. preset.uri)
run_cycles(cycles_for(0.5))
print("after platform change")
print_params({ 0, 1 })

s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
run_cycles(4)
close_session()
print("done")
