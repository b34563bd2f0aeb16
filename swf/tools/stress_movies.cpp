#include "tools/stress_movies.h"

#include "tools/action_writer.h"
#include "tools/swf_writer.h"

namespace tavrin::swf::writer {

std::vector<std::uint8_t> make_copy_heavy_movie(int copies) {
    // Each store_register leaves its value on the stack, hence the Pops. In both loops the
    // decremented count stays there, so Greater compares it with the pushed 0 and the branch
    // repeats while the count is above 0.
    ActionWriter a;
    // r1 = "x"; for (r2 = 20; r2 > 0; --r2) r1 = r1 + r1;
    a.push({"x"})
        .store_register(1)
        .op(op::Pop)
        .push({20})
        .store_register(2)
        .op(op::Pop)
        .label("double")
        .push({Reg{1}, Reg{1}})
        .op(op::Add2)
        .store_register(1)
        .op(op::Pop)
        .push({Reg{2}})
        .op(op::Decrement)
        .store_register(2)
        .push({0})
        .op(op::Greater)
        .if_true("double")
        // for (r2 = copies; r2 > 0; --r2) t = r1;
        .push({copies})
        .store_register(2)
        .op(op::Pop)
        .label("copy")
        .push({"t", Reg{1}})
        .op(op::SetVariable)
        .push({Reg{2}})
        .op(op::Decrement)
        .store_register(2)
        .push({0})
        .op(op::Greater)
        .if_true("copy");
    // 100 x 100 px stage at 12 fps; the second show_frame leaves an empty frame after the script
    // frame.
    MovieWriter m(7, 100, 100, 12);
    m.add(do_action(a.bytes()));
    m.show_frame();
    m.show_frame();
    return m.finish(true);
}

}  // namespace tavrin::swf::writer
