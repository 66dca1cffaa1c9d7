-- Run by ardour7-lua: the session Ardour's GUI then opens.
--   gui_session.lua WORK TYPE ID
-- A new session in WORK/session with the plug-in (TYPE is Ardour's plug-in type,
-- ID what Ardour knows it by) on a stereo track named Pelta, saved.
local work, ptype, id = arg[1], arg[2], arg[3]
assert(work and ARDOUR.PluginType[ptype] and id, "bad arguments")
local s = create_session(work .. "/session", "pelta", 44100)
assert(s, "cannot create the session")
local track = s:new_audio_track(2, 2, nil, 1, "Pelta", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local processor = ARDOUR.LuaAPI.new_plugin(s, id, ARDOUR.PluginType[ptype], "")
assert(not processor:isnil(), "Ardour knows no " .. ptype .. " plug-in " .. id)
assert(track:add_processor_by_index(processor, 0, nil, true) == 0, "cannot insert the plug-in")
assert(s:save_state("", false, false, false, false, false) == 0, "save failed")
print("session saved")
close_session()
