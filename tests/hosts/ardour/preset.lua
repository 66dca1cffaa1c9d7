-- Run by ardour7-lua: factory presets chosen one after another through Ardour's
-- own preset call.
--   preset.lua WORK TYPE ID CONTROLS PRESET...
-- A new session in WORK/session with the plug-in (TYPE is Ardour's plug-in type,
-- ID what Ardour knows it by) on a stereo track. Each PRESET, a preset's label, is
-- loaded with load_preset in turn; after the Kth, the first CONTROLS control
-- inputs as Ardour reads them, one "K: control N = VALUE" line each, and the
-- session saved as the snapshot presetK (a fifth of a second later, so that
-- Ardour's engine has run some cycles).
local work, ptype, id = arg[1], arg[2], arg[3]
local controls = tonumber(arg[4])
assert(work and ARDOUR.PluginType[ptype] and id and controls and arg[5], "bad arguments")

local s = create_session(work .. "/session", "pelta", 44100)
assert(s, "cannot create the session")
local track = s:new_audio_track(2, 2, nil, 1, "Pelta", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local processor = ARDOUR.LuaAPI.new_plugin(s, id, ARDOUR.PluginType[ptype], "")
assert(not processor:isnil(), "Ardour knows no " .. ptype .. " plug-in " .. id)
assert(track:add_processor_by_index(processor, 0, nil, true) == 0, "cannot insert the plug-in")
local plugin = processor:to_insert():plugin(0)
for k = 1, #arg - 4 do
  local label = arg[k + 4]
  local preset = plugin:preset_by_label(label)
  assert(preset, "Ardour lists no preset " .. label)
  assert(plugin:load_preset(preset), "load_preset " .. label .. " failed")
  -- Ardour hands the plug-in what it was told back in its next cycles: the
  -- values read and saved are those after them.
  ARDOUR.LuaAPI.usleep(200000)
  print("preset " .. k .. ": " .. label)
  for n = 0, controls - 1 do
    print(k .. ": control " .. n .. " = " .. string.format("%.9g", ARDOUR.LuaAPI.get_processor_param(processor, n)))
  end
  assert(s:save_state("preset" .. k, false, false, false, false, false) == 0, "save failed")
end
close_session()
