"""Random filter programs, the same text for the same seed.

Each program exercises every operator, assignments of every kind, loops with
break and continue, forward gotos, a "for" without a condition and calls of
the built-in functions with ordinary and extreme arguments; it then folds all
its variables into R, G and B, so that any difference in any value shows in
the output picture. Every loop is bounded and every goto jumps forward, so a
program always ends. Every third seed makes a program the x86-64 vector row
takes: its variables set in every pixel, only the operations and routines with
a vector form, and loops whose trip counts differ from pixel to pixel.
"""

import random

EXTREMES = ["(-2147483647 - 1)", "2147483647", "-1", "0", "1", "255", "256", "65535", "-65536", "31", "32", "33"]
VARIABLES = ["v%d" % k for k in range(8)]
PREDEFINED = ["r", "g", "b", "x", "y", "X", "Y", "a", "i", "u", "v", "d", "m"]
BINARY = ["+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^", "&&", "||", "<", ">", "<=", ">=", "==", "!="]
ASSIGN = ["=", "+=", "-=", "*=", "/=", "&=", "|=", "^="]
# Built-ins and their argument counts; the rest need the image or state in
# ways a random argument would make slow (xarray allocations, calcGamma, sort).
ROUTINES = {
    "abs": 1, "add": 3, "c2d": 2, "c2m": 2, "ctl": 1, "cos": 1, "dif": 2, "get": 1, "map": 2, "max": 2,
    "min": 2, "mix": 4, "put": 2, "rad": 3, "rnd": 2, "r2x": 2, "r2y": 2, "scl": 5, "sin": 1, "sqr": 1,
    "src": 3, "sub": 3, "tan": 1, "val": 3, "setHLS": 3, "hue": 3, "lgt": 3, "sat": 3, "dr": 2, "dg": 2,
    "db": 2, "da": 2, "ds": 3, "chv": 1, "setCHV": 2, "xsrc": 4, "clr": 2, "chk": 1, "pow": 3, "xmf": 4,
    "sel": 1, "cdp": 2, "gamma": 4, "debug": 2, "cnv_r": 10, "cnv_g": 10, "cnv_b": 10,
}


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.labels = 0
        self.loop_depth = 0
        self.loop_vars = 0
        # A "for" without a condition makes the statement values matter to
        # the x86-64 code; most programs go without, to test its other form.
        self.bare_for = self.rng.random() < 0.3
        # Half the programs name only what the x86-64 row code fills itself.
        self.predefined = PREDEFINED if self.rng.random() < 0.5 else ["r", "g", "b", "a", "x", "y"]

    def constant(self):
        if self.rng.random() < 0.3:
            return self.rng.choice(EXTREMES)
        return str(self.rng.randint(-300, 300))

    def leaf(self):
        roll = self.rng.random()
        if roll < 0.35:
            return self.constant()
        if roll < 0.8:
            return self.rng.choice(VARIABLES)
        return self.rng.choice(self.predefined)

    def expr(self, depth):
        if depth <= 0 or self.rng.random() < 0.2:
            return self.leaf()
        roll = self.rng.random()
        if roll < 0.45:
            op = self.rng.choice(BINARY)
            right = self.expr(depth - 1)
            if op in ("/", "%") and right.lstrip("-").isdigit() and int(right) == 0:
                right = "(0 + " + self.rng.choice(VARIABLES) + ")"  # a constant 0 divisor is a compile error
            if op in ("<<", ">>") and right.lstrip("-").isdigit() and not 0 <= int(right) <= 255:
                right = "(" + right + ")" if self.rng.random() < 0.5 else str(self.rng.randint(0, 40))
            return "(%s %s %s)" % (self.expr(depth - 1), op, right)
        if roll < 0.55:
            return "(%s %s)" % (self.rng.choice(["-", "!", "~"]), self.expr(depth - 1))  # "- -1", not "--1"
        if roll < 0.65:
            return "(%s ? %s : %s)" % (self.expr(depth - 1), self.expr(depth - 1), self.expr(depth - 1))
        if roll < 0.75:
            return "(%s)" % self.assigned(depth - 1)
        if roll < 0.8:
            var = self.rng.choice(VARIABLES)
            return self.rng.choice(["(%s++)", "(%s--)", "(++%s)", "(--%s)"]) % var
        if roll < 0.85:
            return "(%s, %s)" % (self.expr(depth - 1), self.expr(depth - 1))
        return self.call(depth - 1)

    def call(self, depth):
        name = self.rng.choice(sorted(ROUTINES))
        if name.startswith("cnv_") and self.rng.random() < 0.5:
            # Constant weights and divisor: the x86-64 code sums inside the band itself.
            return "%s(%s)" % (name, ", ".join(self.constant() for _ in range(10)))
        args = []
        for _ in range(ROUTINES[name]):
            roll = self.rng.random()
            if name == "pow" and len(args) == 1:
                args.append(str(self.rng.randint(-8, 8)))  # exponents stay in reach of the result range
            elif roll < 0.3:
                args.append(self.rng.choice(EXTREMES))
            elif roll < 0.6:
                args.append(str(self.rng.randint(-20, 20)))
            else:
                args.append(self.expr(min(depth, 2)))
        return "%s(%s)" % (name, ", ".join(args))

    def assigned(self, depth):
        op = self.rng.choice(ASSIGN)
        value = self.expr(depth)
        if op == "/=" and value.lstrip("-").isdigit() and int(value) == 0:
            value = "(0 + " + self.rng.choice(VARIABLES) + ")"
        return "%s %s %s" % (self.rng.choice(VARIABLES), op, value)

    def assignment(self):
        return self.assigned(4) + ";"

    def statement(self, depth):
        roll = self.rng.random()
        if depth <= 0 or roll < 0.4:
            return self.assignment()
        if roll < 0.55:
            text = "if (%s) %s" % (self.expr(3), self.block(depth - 1))
            if self.rng.random() < 0.5:
                text += " else " + self.block(depth - 1)
            return text
        if roll < 0.85 and self.loop_vars < 6:
            return self.loop(depth)
        if roll < 0.92 and self.loop_depth > 0:
            return "if (%s) %s;" % (self.expr(2), self.rng.choice(["break", "continue"]))
        if self.labels < 14:
            label = "L%d" % self.labels
            self.labels += 1
            return "if (%s) goto %s; %s %s: %s" % (self.expr(2), label, self.assignment(), label, self.assignment())
        return self.assignment()

    def loop(self, depth):
        counter = "k%d" % self.loop_vars
        self.loop_vars += 1
        limit = self.rng.randint(0, 6)
        self.loop_depth += 1
        body = self.block(depth - 1)
        self.loop_depth -= 1
        kind = self.rng.randint(0, 2 if self.bare_for else 1)
        if kind == 0:
            return "for (%s = 0; %s < %d; %s++) %s" % (counter, counter, limit, counter, body)
        if kind == 1:
            return "%s = 0; while (%s++ < %d) %s" % (counter, counter, limit, body)
        # No condition: the test looks at the init value first, then at the
        # step's. The break comes first, so that no "continue" can skip it.
        return "for (%s = 1; ; %s++) { if (%s > %d) break; %s }" % (counter, counter, counter, limit, body)

    def block(self, depth):
        return "{ " + " ".join(self.statement(depth) for _ in range(self.rng.randint(1, 3))) + " }"

    def program(self, per_pixel=False):
        init = " ".join("%s = %s;" % (v, self.constant()) for v in VARIABLES)
        body = " ".join(self.statement(3) for _ in range(self.rng.randint(3, 6)))
        fold = "h = " + " ^ ".join("(%s * %d)" % (v, 2 * k + 3) for k, v in enumerate(VARIABLES)) + ";"
        output = "R = h & 255; G = (h >> 8) & 255; B = ((h >> 16) ^ (h >> 24)) & 255;"
        if per_pixel:
            # Every pixel sets its variables first: nothing carries to the next one.
            return "%s\n%s\n%s\n%s\n" % (init, body, fold, output)
        return "init { %s }\n%s\n%s\n%s\n" % (init, body, fold, output)


class VectorFormGenerator(Generator):
    """Programs with a vector form: no goto, break or continue, only ctl and
    val of a constant slider, src of a constant plane, cnv of constant
    weights, min, max and abs,
    loops bounded by the pixel's values."""

    def __init__(self, seed):
        super().__init__(seed)
        self.bare_for = False
        self.predefined = ["r", "g", "b", "a", "x", "y"]

    def call(self, depth):
        name = self.rng.choice(["ctl", "min", "max", "abs", "min", "max", "src", "src", "val", "cnv"])
        if name == "ctl":
            return "ctl(%d)" % self.rng.randint(0, 7)
        if name == "src":
            # Mostly neighbours (the band's edges replicate), at times anywhere.
            if self.rng.random() < 0.8:
                x = "x + %d" % self.rng.randint(-2, 2)
                y = "y + %d" % self.rng.randint(-2, 2)
            else:
                x, y = self.expr(min(depth, 1)), self.expr(min(depth, 1))
            return "src(%s, %s, %d)" % (x, y, self.rng.randint(0, 3))
        if name == "cnv":
            weights = [str(self.rng.choice([0, 1, 2, -1, 9, -65536, 2147483647])) for _ in range(9)]
            divisor = self.rng.choice([1, 2, 16, 3, 7, -1, -4, 9])
            return "cnv_%s(%s, %d)" % (self.rng.choice("rgb"), ", ".join(weights), divisor)
        if name == "val":
            return "val(%d, %s, %s)" % (self.rng.randint(0, 7), self.expr(min(depth, 2)), self.expr(min(depth, 2)))
        arguments = [self.expr(min(depth, 2)) for _ in range(1 if name == "abs" else 2)]
        return "%s(%s)" % (name, ", ".join(arguments))

    def statement(self, depth):
        roll = self.rng.random()
        if depth <= 0 or roll < 0.4:
            return self.assignment()
        if roll < 0.6:
            text = "if (%s) %s" % (self.expr(3), self.block(depth - 1))
            if self.rng.random() < 0.5:
                text += " else " + self.block(depth - 1)
            return text
        if self.loop_vars < 6:
            return self.loop(depth)
        return self.assignment()

    def loop(self, depth):
        counter = "k%d" % self.loop_vars
        self.loop_vars += 1
        # A bound of the pixel's own: the lanes of eight pixels leave at different times.
        limit = "(%s & %d)" % (self.rng.choice(self.predefined + VARIABLES), self.rng.choice([3, 7, 15]))
        if self.rng.random() < 0.3:
            limit = str(self.rng.randint(0, 6))
        body = self.block(depth - 1)
        if self.rng.random() < 0.5:
            return "for (%s = 0; %s < %s; %s++) %s" % (counter, counter, limit, counter, body)
        return "%s = 0; while (%s++ < %s) %s" % (counter, counter, limit, body)


# Longer texts can outgrow the compiler's tree heap (32 KB of nodes).
MAX_TEXT = 2500


def program(seed, per_pixel=False):
    """The program of seed; per_pixel sets the variables in every pixel instead of in init."""
    vector_form = seed % 3 == 0
    generator = VectorFormGenerator(seed) if vector_form else Generator(seed)
    while True:
        text = generator.program(per_pixel or vector_form)
        if len(text) <= MAX_TEXT:
            return text
        generator.labels = generator.loop_vars = 0


if __name__ == "__main__":
    import sys
    print(program(int(sys.argv[1]) if len(sys.argv) > 1 else 1), end="")
