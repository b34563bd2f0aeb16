# Sources of the SWF player library, shared by the main build and the
# stand-alone fuzzing build.
set(TAVRIN_SWF_SOURCES
  parser/reader.cpp
  parser/records.cpp
  parser/shape_parser.cpp
  parser/morph_parser.cpp
  parser/button_parser.cpp
  parser/place_parser.cpp
  parser/filter_parser.cpp
  parser/clip_actions.cpp
  parser/decompress.cpp
  parser/movie_parser.cpp
  parser/file_bytes.cpp
  parser/bitmap_parser.cpp
  parser/text_parser.cpp
  display/display_object.cpp
  display/drawing.cpp
  display/stage_script.cpp
  display/stage.cpp
  display/morph_frames.cpp
  display/frame_budget.cpp
  display/bitmap_canvas.cpp
  display/perlin_noise.cpp
  avm1/value.cpp
  avm1/object.cpp
  avm1/vm.cpp
  avm1/vm_run.cpp
  avm1/vm_ops.cpp
  avm1/vm_names.cpp
  avm1/vm_timeline.cpp
  avm1/vm_calls.cpp
  avm1/vm_intervals.cpp
  avm1/builtins.cpp
  avm1/builtins_drawing.cpp
  avm1/builtins_clips.cpp
  avm1/builtins_color.cpp
  avm1/builtins_text_field.cpp
  avm1/builtins_string.cpp
  avm1/builtins_number.cpp
  avm1/builtins_display.cpp
  avm1/builtins_filters.cpp
  avm1/builtins_bitmap.cpp
  avm1/builtins_stage.cpp
  avm1/units.cpp
  avm1/text_fields.cpp
  render/shape_geometry.cpp
  render/text_layout.cpp
  render/html_runs.cpp
  render/draw_list.cpp
  render/stroke_geometry.cpp
  render/paint_math.cpp
  render/filters.cpp
  render/group_box.cpp
  render/pen.cpp
  render/renderer.cpp
  render/render_cache.cpp
  render/object_painter.cpp
  player.cpp
)
# The JPEG decoder: parser/jpeg_decoder.cpp with libjpeg, else
# parser/jpeg_none.cpp (JPEG bitmaps are then drawn as nothing).
set(TAVRIN_SWF_JPEG_SOURCE parser/jpeg_decoder.cpp)
set(TAVRIN_SWF_NO_JPEG_SOURCE parser/jpeg_none.cpp)
set(TAVRIN_SWF_WRITER_SOURCES
  tools/swf_writer.cpp
  tools/shape_writer.cpp
  tools/morph_writer.cpp
  tools/action_writer.cpp
  tools/clock_movie.cpp
  tools/stress_movies.cpp
  tools/script_movies.cpp
  tools/drawing_movies.cpp
  tools/media_writer.cpp
  tools/text_writer.cpp
  tools/feature_movies.cpp
  tools/text_movies.cpp
)
set(TAVRIN_SWF_WRITER_JPEG_SOURCE tools/jpeg_writer.cpp)
set(TAVRIN_SWF_WRITER_NO_JPEG_SOURCE tools/jpeg_writer_none.cpp)
