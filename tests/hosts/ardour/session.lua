-- Run by ardour7-lua, once per step; every name and value comes as an argument
-- (none may start with "-", which ardour7-lua would take for an option).
--   session.lua create WORK TYPE ID CONTROL=VALUE SECONDS
--     a new session in WORK/session: a stereo track with the transport-locked
--     tone and the plug-in after it (TYPE is Ardour's plug-in type, LV2 or VST3;
--     ID what Ardour knows it by), its control input CONTROL set to VALUE through
--     Ardour; renders WORK/processed and saves.
--   session.lua input WORK TYPE ID CONTROL=VALUE SECONDS
--     the saved session with the plug-in deactivated, not saved again: renders
--     WORK/input, the audio the plug-in is given.
--   session.lua reload WORK TYPE ID CONTROL=VALUE SECONDS
--     the saved session loaded again: the plug-in still on the track with the
--     same value; renders WORK/reloaded.
-- Each render is the session's first SECONDS as 32-bit float WAV (float.preset).
-- One export per process: Ardour 7.3 can crash while it closes a session that
-- exported twice, with its own plug-ins as with ours, when the machine is busy.
local mode, work, ptype, id = arg[1], arg[2], arg[3], arg[4]
local control, value = string.match(arg[5] or "", "^(%d+)=(.+)$")
control, value = tonumber(control), tonumber(value)
local seconds = tonumber(arg[6])
assert(mode and work and ARDOUR.PluginType[ptype] and id and control and value and seconds, "bad arguments")
local rate = 44100

local function render(s, name)
  local e = s:simple_export()
  e:set_name(name)
  e:set_folder(work .. "/" .. name)
  assert(e:set_preset("8d5c4f0e-6a43-4c1e-9a52-5e1a7c3b2f90"), "no export preset")
  e:set_range(0, seconds * rate)
  assert(e:run_export(), "export of " .. name .. " failed")
end

local function report(plugin)
  local v = ARDOUR.LuaAPI.get_processor_param(plugin, control)
  print("plugin: " .. plugin:display_name() .. ", control " .. control .. " = " .. v)
  -- Ardour keeps what it sets as a float.
  assert(math.abs(v - value) < 1e-6 * math.max(1, math.abs(value)), "control " .. control .. " reads " .. v)
end

if mode == "create" then
  local s = create_session(work .. "/session", "pelta", rate)
  assert(s, "cannot create the session")
  local track = s:new_audio_track(2, 2, nil, 1, "Pelta", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
  local tone = ARDOUR.LuaAPI.new_luaproc(s, "Transport Tone")
  assert(not tone:isnil(), "no tone generator")
  assert(track:add_processor_by_index(tone, 0, nil, true) == 0, "cannot insert the tone")
  local plugin = ARDOUR.LuaAPI.new_plugin(s, id, ARDOUR.PluginType[ptype], "")
  assert(not plugin:isnil(), "Ardour knows no " .. ptype .. " plug-in " .. id)
  assert(track:add_processor_by_index(plugin, 1, nil, true) == 0, "cannot insert the plug-in")
  assert(ARDOUR.LuaAPI.set_processor_param(plugin, control, value), "cannot set control " .. control)
  report(plugin)
  render(s, "processed")
  assert(s:save_state("", false, false, false, false, false) == 0, "save failed")
elseif mode == "input" or mode == "reload" then
  local s = load_session(work .. "/session", "pelta")
  assert(s, "cannot load the session")
  local track = s:route_by_name("Pelta")
  assert(not track:isnil(), "the track is gone")
  local plugin = track:nth_plugin(1)
  assert(not plugin:isnil(), "the plug-in is gone")
  report(plugin)
  if mode == "input" then
    plugin:deactivate()
    render(s, "input")
  else
    render(s, "reloaded")
  end
else
  error("unknown step " .. mode)
end
close_session()
